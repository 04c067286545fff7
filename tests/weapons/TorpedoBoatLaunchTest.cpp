// The torpedo boat's tubes as the road uses them: read from the boat's
// description, a shot command slides a torpedo out and launches it along the
// boat's heading, empties the tube and begins its reload, and the launch is
// heard from the weapon's own sample; the submarines' bow and stern tubes
// each launch along their own end of the boat.
#include "NavalSocketFixture.h"

#include "weapons/C3DSoundFire.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/ProjectileLaunch.h"

#include "sound/CSoundSource.h"
#include "sound/SoundEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the place of the game's launchers for as long as it lives: the constructor registers it
// and the destructor clears the registration. Launch makes no projectile and returns null, so what
// a shot asked for is read from the two lists.
struct RecordingLaunchers : ProjectileLaunchers {
    RecordingLaunchers() { ProjectileLaunchers::Set(this); }
    ~RecordingLaunchers() override { ProjectileLaunchers::Set(nullptr); }
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        // Class and velocity are pushed together, so the same index in both lists describes one
        // launch.
        classes.push_back(dwClass);
        velocities.push_back(launch.vcVelocity);
        return nullptr;
    }
    std::vector<uint32_t> classes;
    std::vector<float3> velocities;
};

class TorpedoBoatLaunchTest : public weaponstest::NavalSocketFixture {
protected:
    void SetUp() override
    {
        NavalSocketFixture::SetUp();
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* pszFolder : {"SOUNDS", "Sounds"})
            if (std::filesystem::exists(built / pszFolder))
                std::filesystem::copy(built / pszFolder, m_data.GameData() / pszFolder,
                                      std::filesystem::copy_options::recursive);
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override
    {
        CAmmoTypeManager::Unload();
        NavalSocketFixture::TearDown();
    }
    static void Frames(CNavalObject& vessel, int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            // Time moves before the update, so the vessel sees a later time on each pass. Only
            // this vessel is stepped, not the scene.
            CurrentFrame().fGameTime += CurrentFrame().fStep;
            vessel.Update(float4x3::Identity());
        }
    }

    // As a member it is registered before SetUp and cleared after TearDown, so a shot at any point
    // of a test lands here.
    RecordingLaunchers m_launchers;
};

TEST_F(TorpedoBoatLaunchTest, AShotCommandLaunchesOneTorpedoEmptiesTheTubeAndBeginsItsReload)
{
    SoundEngine engine;
    CNavalObject* pBoat = Load("NAVALS/Elco/def.xml");
    m_pRoot->AttachChild(pBoat);
    auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0));
    ASSERT_NE(pSocket, nullptr);
    CWeaponObject* pTube = pSocket->GetWeapon();
    ASSERT_NE(pTube, nullptr);
    CWeaponBarrel* pBarrel = pTube->GetDevice(0)->GetBarrel(0);
    const StringA& sSample = pBarrel->GetFireSound()->GetNormalSample();
    ASSERT_FALSE(sSample.IsEmpty());
    // Find gives -1 when the text is absent, so this holds only if the sample resolved to
    // something other than Default.wav.
    EXPECT_EQ(engine.GetSample(sSample)->GetFileName().Find("Default.wav"), -1) << sSample.c_str();
    Frames(*pBoat, 3);
    // The command is given once, and the frames after it carry the torpedo out of the tube, so the
    // launch is counted after twelve of them.
    pTube->MakeShot(-1);
    Frames(*pBoat, 12);
    ASSERT_EQ(m_launchers.classes.size(), 1u);
    EXPECT_EQ(m_launchers.classes[0], 1u);
    EXPECT_GT(Length(m_launchers.velocities[0]), 1.0f);
    CWeaponAmmoClip* pClip = pBarrel->GetClip();
    EXPECT_EQ(pClip->ammo_count, 0);
    EXPECT_EQ(pClip->state, CWeaponAmmoClip::kReloading);
    // Twenty more frames without a command: the one launch must not repeat while the clip reloads.
    Frames(*pBoat, 20);
    EXPECT_EQ(m_launchers.classes.size(), 1u) << "one torpedo per command";
}

TEST_F(TorpedoBoatLaunchTest, EachSubmarineTubeLaunchesOverItsOwnEndOfTheBoat)
{
    const struct {
        const char* pszDef;
        const char* pszTube;
        float fAlong; // +1 ahead, -1 astern
    } cases[] = {
        {"NAVALS/Submarine/def.xml", "torpedo_tube_bow", 1.0f},
        {"NAVALS/Submarine/def.xml", "torpedo_tube_stern", -1.0f},
        {"NAVALS/u995/def.xml", "torpedo_tube_stern", -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszDef) + " " + c.pszTube);
        CNavalObject* pBoat = Load(c.pszDef);
        m_pRoot->AttachChild(pBoat);
        CWeaponObject* pTube = nullptr;
        const CAbstract3DObject::TypeId kTube = CWeaponObject::TYPEID_TORPEDO_LAUNCHER;
        // Bow and stern tubes share one component type, so the weapon's name tells them apart.
        for (uint32_t i = 0; i < pBoat->CountComponents(kTube); ++i) {
            auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(kTube, i));
            if (pSocket && pSocket->GetWeapon() && pSocket->GetWeapon()->GetName() == c.pszTube)
                pTube = pSocket->GetWeapon();
        }
        ASSERT_NE(pTube, nullptr);
        Frames(*pBoat, 3);
        // The lists keep growing from case to case, so the launch is counted against the number
        // before the shot, and back() is then the new one.
        const size_t nBefore = m_launchers.classes.size();
        pTube->MakeShot(-1);
        Frames(*pBoat, 12);
        ASSERT_EQ(m_launchers.classes.size(), nBefore + 1);
        const float3 v = m_launchers.velocities.back();
        ASSERT_GT(Length(v), 1.0f);
        // A stern shot of (0, 0, -15) gives 15 against 13.5 and passes. One more than about 26
        // degrees off the keel, or over the wrong end, fails.
        EXPECT_GT(v.z * c.fAlong, 0.9f * Length(v)) << "along the keel, over its own end";
    }
}

} // namespace
