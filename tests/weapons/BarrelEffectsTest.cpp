// A barrel's shot as heard and seen, on a fake clock: the fire sound's pitch
// cycle and heat, the first-person single shots, loop, tail and silence;
// the muzzle flash's light fading over its duration; each barrel's own copy
// of a shared flash effect; and the release velocity of an air bomb.
#include "weapons/C3DSoundFire.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "view/CParticleEmitter.h"
#include "view/CPointLight.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleSystem.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Ignoring SetOrigin keeps the listener fixed at the origin and above water, so nothing in a test
// can shift the distance from which a shot is heard.
class EyeAtOrigin : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return {}; }
    bool IsUnderWater() const override { return false; }
};

// The name is copied into a std::string because TakeHeard releases the sound right after reading
// it.
struct Heard {
    std::string sSample;
    uint32_t dwFlags;
};

class BarrelEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No colour and no life time are given, and type 1 loads as BILLBOARD. Whatever a barrel
        // sets on its own copy therefore shows up as a difference from this effect.
        m_data.Write("PARTICLES/flash.xml", "<root><period_time val=\"1\"/><periods val=\"1\"/><particle>"
                                            "<type val=\"1\"/></particle></root>");
        // The period of 0.02 lies below the tenth of a second that a barrel enforces, so the
        // muzzle test can see it raised to 0.1.
        m_data.Write("PARTICLES/muzzle.xml", "<root><period_time val=\"0.02\"/><periods val=\"1\"/><particle>"
                                             "<type val=\"1\"/></particle></root>");
        // Both effect files have to be on disk before the library loads, and the library is
        // published to the barrels only after that.
        m_system.Load();
        ParticleServices::Set(&m_system);
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.fGameTime = 10.0f;
        v.fStep = 0.05f;
        v.vcOrigin = float3{};
        v.pCamera = &m_camera;
        m_pRoot = new CRootObject();
        v.pRoot = m_pRoot;
        // A fixed seed makes the random bomb spread repeat from run to run.
        os::Random::Seed(11);
    }
    void TearDown() override
    {
        // The carriers go first, with the weapons hanging below them, while the root, the particle
        // library and the ammunition types still exist.
        for (CAbstractInteractiveObject* pObject : m_owners)
            pObject->Release();
        m_pRoot->Release();
        m_engine.DrainQueue();
        // The global pointer is cleared before the library lets its effects go, so nothing can
        // reach a half-emptied library through it.
        ParticleServices::Set(nullptr);
        m_system.ReleaseAll();
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        CurrentFrame().Unbind();
        // The frame values are global and outlive the test, whereas the camera is a member of it.
        // Left in place, this pointer would dangle into the next test.
        CurrentFrame().pCamera = nullptr;
        CurrentFrame().bInLogic = false;
    }
    // A gun of the kind on a carrier, with one device of the barrels given
    // (each a barrel element's inner text) fed by one clip of shells.
    CWeaponObject* Make(CAbstract3DObject::TypeId pKind, const std::vector<std::string>& barrels)
    {
        auto* pOwner = new CAbstractInteractiveObject();
        // Noted at once, so that TearDown releases the carrier and a test needs no cleanup of its
        // own.
        m_owners.push_back(pOwner);
        auto* pPart = new CAbstract3DObject();
        auto* pSocket = new CAbstract3DObject();
        // The weapon ends up three levels down: carrier, part, socket, weapon.
        pOwner->AttachChild(pPart);
        pPart->AttachChild(pSocket);
        auto* pWeapon = new CWeaponObject(pKind);
        // The barrels below find this clip by its name "c", so the name here and in the barrel
        // text must stay the same.
        std::string sText = "<root><ammo_clip><clsid>ammo_clip</clsid><name>c</name><ammo_type>Gun_Shell_37</ammo_type>"
                            "<capacity val=\"100\"/><ammo_count val=\"100\"/></ammo_clip><device><clsid>device</clsid>";
        // The order of the list becomes the barrel index: with two texts the first is Barrel(pGun,
        // 0) and the second Barrel(pGun, 1).
        for (const std::string& sBarrel : barrels)
            sText += "<barrel><clsid>barrel</clsid><ammo_clip>c</ammo_clip>" + sBarrel + "</barrel>";
        sText += "</device></root>";
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        pWeapon->LoadXml(doc);
        pSocket->AttachChild(pWeapon);
        // Updating from the top, after the weapon is attached, carries the identity transform down
        // the whole chain and leaves the gun at the origin.
        pOwner->Update(float4x3::Identity());
        return pWeapon;
    }
    static CWeaponBarrel* Barrel(CWeaponObject* pWeapon, uint32_t n = 0) { return pWeapon->GetDevice(0)->GetBarrel(n); }
    // Moves the clock only. The step stays at 0.05 and nothing is updated, so a test has to call
    // Update itself.
    static void At(float fTime) { CurrentFrame().fGameTime = fTime; }
    // The effect sounds made in the scene since the last call.
    std::vector<Heard> TakeHeard()
    {
        std::vector<Heard> heard;
        // Child 0 is taken each time because detaching shortens the list, and that is also what
        // ends the loop. Children that are not sounds are thrown away too, so the root is empty
        // afterwards.
        while (m_pRoot->GetChildCount() > 0) {
            CAbstract3DObject* pChild = m_pRoot->GetChild(0);
            // Name and flags are read before the release below, which may destroy the sound.
            if (auto* pSound = dynamic_cast<C3DSound*>(pChild))
                heard.push_back({pSound->GetSampleName().c_str(), pSound->GetFlags()});
            pChild->DetachFromParent();
            pChild->Release();
        }
        return heard;
    }

    // Members are destroyed in reverse order, so the log capture outlasts all the others and the
    // data folder outlasts the particle system that loaded from it.
    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
    ParticleSystem m_system;
    SoundEngine m_engine;
    EyeAtOrigin m_camera;
    CRootObject* m_pRoot = nullptr;
    std::vector<CAbstractInteractiveObject*> m_owners;
};

// The sound_fire element is left open on purpose: each test appends its own settings and must
// close it.
const std::string kFireSound = "<sound_fire><name>fire.wav</name><near_distance val=\"10\"/>"
                               "<far_distance val=\"500\"/>";

// Pitch is built from a base of 0.95, a heat part and a cycle step. The first shot in the player's
// hands is expected at 0.95 again, so neither of the two shots heard from outside carries a step
// into the cycle.
TEST_F(BarrelEffectsTest, ShotsCycleThePitchAndAHotGunSoundsHigher)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN,
                               {kFireSound + "<fp_sound>fp.wav</fp_sound><fp_sound_looped>loop.wav</fp_sound_looped>"
                                             "</sound_fire>"});
    CWeaponBarrel* pBarrel = Barrel(pGun);
    C3DSoundFire* pFire = pBarrel->GetFireSound();
    ASSERT_NE(pFire, nullptr);
    EXPECT_EQ(pFire->GetNormalSample(), "fire.wav");
    // Not in the player's hands: the normal sample, cold, at the base pitch.
    pBarrel->PlayFireSound();
    EXPECT_FLOAT_EQ(pFire->GetPitch(), 0.95f);
    std::vector<Heard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sSample, "fire.wav");
    // The distance delay (0x4000) is spent as the sound starts.
    EXPECT_EQ(heard[0].dwFlags | C3DSound::DistanceDelay, 0xC000u | 0x1001u);
    pGun->SetHeat(1.0f);
    pBarrel->PlayFireSound();
    // Full heat adds 0.05 to the base: 0.95 + 0.05 = 1.0.
    EXPECT_NEAR(pFire->GetPitch(), 1.0f, 1e-5f);
    // Without cooling down, the heat part would be added to the pitches expected below.
    pGun->SetHeat(0.0f);
    // Drops the hot shot's sound, so that the next count starts from an empty scene.
    TakeHeard();

    // In the player's hands with the loop out of reach: single first-person
    // shots, each a hundredth higher, ten to a cycle.
    pGun->SetFocus(true);
    pBarrel->GetLoopedFireSound()->SetName("");
    pBarrel->GetLoopedFireSound()->SetSampleName("");
    // Twelve shots are enough to pass the wrap: i = 9 gives 1.04, i = 10 falls back to 0.95 and i
    // = 11 gives 0.96.
    for (int i = 0; i < 12; ++i) {
        At(11.0f + 0.1f * float(i));
        pBarrel->PlayFireSound();
        EXPECT_NEAR(pFire->GetPitch(), 0.95f + 0.01f * float(i % 10), 1e-5f) << i;
        heard = TakeHeard();
        ASSERT_EQ(heard.size(), 1u) << i;
        EXPECT_EQ(heard[0].sSample, "fp.wav");
        // This makes 0x9101. Bit 0x100 is what the shot heard from outside did not have, and the
        // distance delay must be absent here.
        EXPECT_EQ(heard[0].dwFlags, 0x8100u | 0x1001u);
    }
    // Too soon after the last single shot: nothing at all.
    At(11.0f + 0.1f * 11.0f + 0.02f);
    pBarrel->PlayFireSound();
    EXPECT_TRUE(TakeHeard().empty());
    pGun->SetFocus(false);
}

// The loop sound belongs to the weapon and the tail to the scene root. That is why the loop is
// checked through its own pointer, while TakeHeard reports only single shots and tails.
TEST_F(BarrelEffectsTest, RapidFireKeepsTheLoopAndEndsItWithOneTail)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN,
                               {kFireSound + "<volume val=\"-300\"/><fp_sound>tail.wav</fp_sound>"
                                             "<fp_sound_looped>loop.wav</fp_sound_looped></sound_fire>"});
    CWeaponBarrel* pBarrel = Barrel(pGun);
    C3DSoundFireLooped* pLoop = pBarrel->GetLoopedFireSound();
    EXPECT_EQ(pLoop->GetSampleName(), "loop.wav");
    EXPECT_EQ(pLoop->GetTailSample(), "tail.wav");
    EXPECT_EQ(pLoop->GetTargetVolume(), -300);
    pGun->SetFocus(true);
    // 600 shots a minute for one second, the frames half as long.
    float t = 11.0f;
    // Shots fall on even frames, 0.1 s apart. The odd frames check that the loop carries on
    // through the gap between two shots; the last of them is at 11.95.
    for (int i = 0; i < 20; ++i, t += 0.05f) {
        At(t);
        if (i % 2 == 0)
            pBarrel->PlayFireSound();
        // Nothing updates the scene here, so the loop has to be stepped by hand after every change
        // of the clock.
        pLoop->Update(float4x3::Identity());
        EXPECT_TRUE(pLoop->IsPlaying()) << i;
        EXPECT_EQ(pLoop->GetVolume(), -300) << i;
    }
    EXPECT_EQ(pLoop->GetParent(), pGun) << "the loop joins the weapon";
    std::vector<Heard> heard = TakeHeard();
    EXPECT_TRUE(heard.empty()) << "no single shots and no tail while the loop plays";
    // The last shot was at 11.9: the fade runs from 12.1 to 12.2.
    At(12.15f);
    pLoop->Update(float4x3::Identity());
    // Halfway through the fade, the volume has covered half the way from -300 to -4500, which is
    // -2400.
    EXPECT_NEAR(pLoop->GetVolume(), -300 + 0.5f * (-4500 + 300), 2.0f);
    At(12.1999f);
    pLoop->Update(float4x3::Identity());
    // Just before the end 0.999 of the fade is done, about -4496, hence the wider tolerance.
    EXPECT_NEAR(pLoop->GetVolume(), -4500, 10.0f);
    // The first update past 12.2 stops the loop and starts the tail in the same call.
    At(12.25f);
    pLoop->Update(float4x3::Identity());
    EXPECT_FALSE(pLoop->IsPlaying());
    heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sSample, "tail.wav");
    // The flags of a first-person single shot, 0x9101, with bit 0x8 added.
    EXPECT_EQ(heard[0].dwFlags, 0x9109u);
    pGun->SetFocus(false);
}

// The same barrel is fired twice and only the focus decides. The normal sample must still be heard
// from outside, so the setting must not mute the barrel altogether.
TEST_F(BarrelEffectsTest, IgnoredFirstPersonSoundIsSilentOnlyInThePlayersHands)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, {kFireSound + "<fp_ignore val=\"1\"/></sound_fire>"});
    CWeaponBarrel* pBarrel = Barrel(pGun);
    pGun->SetFocus(true);
    pBarrel->PlayFireSound();
    EXPECT_TRUE(TakeHeard().empty());
    pGun->SetFocus(false);
    // Two seconds on, so that the result cannot depend on how closely the shots follow each other.
    At(12.0f);
    pBarrel->PlayFireSound();
    const std::vector<Heard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sSample, "fire.wav");
}

// Starting the effects only switches the light on and notes the time; Update works out the colour
// from the time left. With a duration of 0.2 from 10.0, the light ends at 10.2.
TEST_F(BarrelEffectsTest, TheFlashLightIsFullAtTheNextUpdateHalfATenthLaterAndOffAtItsEnd)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN,
                               {"<flash_duration val=\"0.2\"/><flash_range_far val=\"20\"/>"
                                "<flash_emitter>flash</flash_emitter>"});
    CWeaponBarrel* pBarrel = Barrel(pGun);
    CPointLight* pLight = pBarrel->GetFlashLight();
    ASSERT_NE(pLight, nullptr);
    EXPECT_FALSE(pLight->IsEnabled());
    // The kept default colour, scaled by the far range over 10.
    pBarrel->StartFireEffects(10.0f);
    EXPECT_TRUE(pLight->IsEnabled());
    pBarrel->Update(10.0f);
    // The far range of 20 gives a factor of 20 / 10 = 2 on the default colour.
    EXPECT_NEAR(pLight->m_world.Color[0], 1.0f * 2.0f, 1e-4f);
    EXPECT_NEAR(pLight->m_world.Color[1], 0.863f * 2.0f, 1e-4f);
    EXPECT_EQ(pLight->m_world.Color[3], 3.0f);
    pBarrel->Update(10.1f);
    // At 10.1 half of the 0.2 s is left, so the red part is 2 * 0.5 = 1.
    EXPECT_NEAR(pLight->m_world.Color[0], 1.0f, 1e-3f);
    // A new shot during the fade does not restart it.
    pBarrel->StartFireEffects(10.15f);
    pBarrel->Update(10.15f);
    // A quarter of the duration is left: 2 * 0.25 = 0.5. Had the second shot restarted the fade,
    // this would read 2.
    EXPECT_NEAR(pLight->m_world.Color[0], 0.5f, 1e-3f);
    pBarrel->Update(10.21f);
    EXPECT_FALSE(pLight->IsEnabled());
}

// Both barrels name the same effect but differ in colour and duration. If they wrote into the
// shared effect, the second barrel would overwrite the first, and the library's own copy would
// change as well.
TEST_F(BarrelEffectsTest, TwoBarrelsOfOneFlashEffectKeepTheirOwnColoursAndLives)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_FLAK_GUN,
                               {"<flash_duration val=\"0.1\"/><flash_color><x val=\"1\"/><y val=\"0\"/><z val=\"0\"/>"
                                "<w val=\"1\"/></flash_color><flash_emitter>flash</flash_emitter>",
                                "<flash_duration val=\"0.3\"/><flash_color><x val=\"0\"/><y val=\"0\"/><z val=\"1\"/>"
                                "<w val=\"0.5\"/></flash_color><flash_emitter>flash</flash_emitter>"});
    const struct {
        int32_t anColour[4];
        float fLife;
    } expected[] = {{{255, 0, 0, 255}, 0.1f}, {{0, 0, 255, 127}, 0.3f}};
    for (uint32_t i = 0; i < 2; ++i) {
        CParticleEmitter* pFlash = Barrel(pGun, i)->GetFlashEmitter();
        ASSERT_NE(pFlash, nullptr) << i;
        const ParticleDesc& layer = pFlash->GetEffect()->particles[0];
        int32_t anColour[4] = {};
        layer.color.Evaluate(0.0f, anColour);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(anColour[c], expected[i].anColour[c]) << i << " " << c;
        // The flash duration has become the life time of the particle.
        EXPECT_FLOAT_EQ(layer.life_time.Evaluate(0.5f), expected[i].fLife) << i;
        EXPECT_EQ(layer.type, ParticleDesc::FLOATING);
    }
    // The library's effect is as its file says.
    const ParticleEffectDesc* pShared = m_system.FindEffect("flash");
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->particles[0].type, ParticleDesc::BILLBOARD);
    // The file gives no life time, so a key here could only have come from a barrel.
    EXPECT_EQ(pShared->particles[0].life_time.GetCount(), 0);
    // A shot queues one flash spawn at the emitter's own place.
    CParticleEmitter* pFlash = Barrel(pGun, 0)->GetFlashEmitter();
    // The emitter is not updated afterwards, so the spawn is still waiting in its queue and can be
    // looked at.
    Barrel(pGun, 0)->EmitFlash(10.0f);
    ASSERT_EQ(pFlash->GetPendingCount(), 1);
    EXPECT_TRUE(pFlash->GetPendingSpawn(0).IsAtEmitter());
}

// The first start activates the emitter with a count of 1, and each further start adds one. Five
// more would make 6, but the count stops at 4.
TEST_F(BarrelEffectsTest, MuzzleFireStartsOnceThenGrowsItsCountUpToFour)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, {"<fire_emitter>muzzle</fire_emitter>"});
    CParticleEmitter* pFire = Barrel(pGun)->GetFireEmitter();
    ASSERT_NE(pFire, nullptr);
    // The file asks for 0.02, which is raised to 0.1.
    EXPECT_FLOAT_EQ(pFire->GetPeriodOverride(), 0.1f) << "at least a tenth of a second";
    Barrel(pGun)->StartFireEffects(10.0f);
    EXPECT_TRUE(pFire->IsActive());
    EXPECT_EQ(pFire->GetCount(), 1);
    for (int i = 0; i < 5; ++i)
        Barrel(pGun)->StartFireEffects(10.0f);
    EXPECT_EQ(pFire->GetCount(), 4);
}

// The target lies at the origin and the bomb is released at (30, 49, -40), so it has to cover -30
// in x and 40 in z while it falls. Without spread that is about -9.49 and 12.65 per second.
TEST_F(BarrelEffectsTest, ABombFallsFromFortyNineInThreePointOneSixSeconds)
{
    CWeaponObject* pBombs = Make(CWeaponObject::TYPEID_AIRBOMB_LAUNCHER, {""});
    const struct {
        const char* pszCase;
        float fMaxSpeed;
        float3 vcVelocity;
    } cases[] = {
        {"still", 20.0f, {}},
        // A vessel that cannot move is no lead error, not a division by 0.
        {"no top speed", 0.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        auto* pTarget = new CNavalObject();
        // Added to the carriers so that TearDown releases it as well.
        m_owners.push_back(pTarget);
        pTarget->maximum_speed = c.fMaxSpeed;
        pTarget->SetBoundingRadius(10.0f);
        pTarget->Update(float4x3::Identity());
        // The spread is random, so one draw could pass by luck; twenty have to stay within the
        // limits.
        for (int i = 0; i < 20; ++i) {
            const float3 v = Barrel(pBombs)->ComputeBombVelocity(*pTarget, float3{30.0f, 49.0f, -40.0f});
            // Fall time from height h is the root of 2h / g: 98 / 9.8 = 10, whose root is 3.1623.
            const float t = std::sqrt(49.0f * 2.0f / 9.8f);
            EXPECT_NEAR(t, 3.1623f, 1e-3f);
            // The bomb leaves level, and gravity alone brings it down.
            EXPECT_EQ(v.y, 0.0f);
            // The offset over the fall time, with a spread of 2 m either way.
            EXPECT_NEAR(v.x, -30.0f / t, 2.0f / t + 1e-4f);
            EXPECT_NEAR(v.z, 40.0f / t, 2.0f / t + 1e-4f);
        }
    }
}

} // namespace
