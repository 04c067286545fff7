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

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

    // The shipped Elco carries the shipped weapon of a kind in a socket of
    // its own at a locator, turning all round. Call before spawning it.
    void ArmBoat(const std::string& sKind, const std::string& sWeapon, const std::string& sLocator)
    {
        const std::filesystem::path folder = m_data.GameData() / "NAVALS" / "Elco";
        const std::string sSocket = sWeapon + "_socket.xml";
        std::ofstream(folder / sSocket) << "<?xml version=\"1.0\"?><root><name>" << sWeapon << "</name><locator>"
                                        << sLocator << "</locator><hull_part val=\"0\"/><object><clsid>" << sKind
                                        << "</clsid><ref>\\WEAPONS\\" << sWeapon
                                        << "\\def.xml</ref></object><min_yaw val=\"-180\"/><max_yaw val=\"180\"/></root>";
        std::ifstream in(folder / "def.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.rfind("</root>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "<component><clsid>weapon_socket</clsid><ref>" + sSocket + "</ref></component>");
        std::ofstream(folder / "def.xml") << text;
    }

    static float Height(const CTorpedo& torpedo) { return torpedo.GetActor()->GetGlobalPoseSDK().Translation().y; }

    GameSettings::sGame m_settings;
    SoundRecorder m_sounds;
};

} // namespace weaponstest
