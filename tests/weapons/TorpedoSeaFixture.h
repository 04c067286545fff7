#pragma once
// The sea scene of the vessel tests with the shipped ammunition types
// loaded, for torpedoes and explosions.
#include "../naval/SeaSceneFixture.h"

#include "config/ExplosionSignal.h"
#include "config/GameSettings.h"
#include "physics/PhysActor.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CExplosion.h"
#include "weapons/CTorpedo.h"

#include <filesystem>
#include <string>
#include <vector>

namespace weaponstest {

// Every impact sound the ammunition plays, by sample.
struct SoundRecorder : AmmoSoundOutput {
    SoundRecorder() { AmmoSoundOutput::Set(this); }
    ~SoundRecorder() override { AmmoSoundOutput::Set(nullptr); }
    void PlayEffect(int, const StringA& sSample, const SoundPlayParams&, uint32_t) override
    {
        samples.emplace_back(sSample.c_str());
    }
    void Preload(const StringA&) override {}
    bool IsCameraUnderWater() const override { return false; }
    // The samples played whose name holds the word.
    int Count(const char* pszWord) const
    {
        int n = 0;
        for (const std::string& s : samples)
            n += s.find(pszWord) != std::string::npos;
        return n;
    }
    std::vector<std::string> samples;
};

class TorpedoSeaFixture : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                              m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
        CAmmoTypeManager::Unload();
        CAmmoTypeManager::GetInstance()->Load();
        m_settings.ExplosionOnNaval_MassMul = 1.0f;
        m_settings.ExplosionOnNaval_MinEffect = 2.0f;
        CExplosion::SetGameSettings(&m_settings);
    }
    void TearDown() override
    {
        CExplosion::SetGameSettings(nullptr);
        DisconnectExplosionSlots();
        CAmmoTypeManager::Unload();
        SeaSceneFixture::TearDown();
    }

    const CAmmoTypeManager::AMMO_TTX& Torpedo() { return CAmmoTypeManager::GetInstance()->GetAmmoType("Elco_Torpedo"); }

    // A torpedo of the shipped type at a place, facing and running along z.
    CTorpedo* Launch(const float3& vcPosition, float fEngineDelay = 0.0f, float fRunDepth = 0.0f,
                     const float3& vcVelocity = {})
    {
        CAmmoTypeManager::AMMO_PARAMS params;
        params.fRunDepth = fRunDepth;
        const float3 z{0.0f, 0.0f, 1.0f};
        return new CTorpedo(params, Torpedo(), vcPosition, z, vcVelocity, z, CurrentFrame().fGameTime, 1000.0f,
                            fEngineDelay);
    }

    static float Height(const CTorpedo& torpedo) { return torpedo.GetActor()->GetGlobalPoseSDK().Translation().y; }

    GameSettings::sGame m_settings;
    SoundRecorder m_sounds;
};

} // namespace weaponstest
