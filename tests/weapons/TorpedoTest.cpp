/*
 * Drives torpedoes through their whole life in a simulated sea: the drop, entering the water,
 * running at depth, guidance, arming, contact, explosion and expiry. A test launches a torpedo,
 * then either runs whole frames, which move the world and the game time, or calls a handler such
 * as StepPhysics or OnContact directly to see one decision alone. Time matters in most of this,
 * since the engine delay, the arming and the lifetime pass only as frames run. A torpedo that has
 * not hit or expired is often released by hand, so that it does not outlast the objects it points
 * to.
 */
#include "TorpedoSeaFixture.h"

#include "config/ICamera.h"
#include "config/MissionNavalStats.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "soundscene/C3DSound.h"
#include "world/HitSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace weaponstest {
namespace {

// A body of a collision group with an owner, for contact reports.
struct Body {
    // The object type is set on the owner before its actor is added. The actor comes from the
    // owner's physics model, so pActor is good only as long as the Body itself.
    explicit Body(int nGroup, int32_t nObjectType = 0) : owner(nGroup)
    {
        owner.SetObjectType(nObjectType);
        pActor = owner.GetPhysModel()->AddActor(false);
    }
    CAbstractInteractiveObject owner;
    CPhysActor* pActor = nullptr;
};

// One hit of this has to bring a torpedo's hit points to zero or below, hence a mass of 100 at a
// speed of 400. It names no owner, so nobody is credited with the hit.
struct HeavyShell : IWeaponHit {
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return 100.0f; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 400.0f}; }
    void SetArmorFactor(float f) override { fFactor = f; }
    float GetArmorFactor() const override { return fFactor; }
    float fFactor = 1.0f;
};

class TorpedoTest : public TorpedoSeaFixture {
protected:
    // Runs frames until the torpedo is in the water; false when it never is.
    bool FramesUntilInWater(const CTorpedo& torpedo, int nMaxFrames)
    {
        // The check follows the frame, so at least one frame is run even for a torpedo that is in
        // the water already.
        for (int i = 0; i < nMaxFrames; ++i) {
            Frames(1);
            if (torpedo.IsInWater())
                return true;
        }
        return false;
    }
    static float Speed(const CTorpedo& torpedo) { return Length(torpedo.GetActor()->GetLinearVelocitySDK()); }
    // The report is made from the torpedo's side: pActor is the torpedo and pOther is what it
    // touched. OnContact gets it without the two bodies ever meeting in the physics world.
    static PhysContactInfo ContactWith(CTorpedo& torpedo, Body& body)
    {
        PhysContactInfo info;
        info.pActor = torpedo.GetActor();
        info.pOther = body.pActor;
        info.dwEvents = 2;
        return info;
    }
    // Row 2 of the pose is the body's own z axis in world space. Its y part tells the pitch: 0
    // when level, negative when the nose points down.
    static float3 Forward(const CTorpedo& torpedo) { return torpedo.GetActor()->GetGlobalPoseSDK().Row(2); }
};

TEST_F(TorpedoTest, DroppedTorpedoGetsNoThrustUntilBothEndsAreUnderAfterItsEngineDelay)
{
    // Dropped from 10 above the sea: it falls under gravity alone.
    CTorpedo* pTorpedo = Launch(float3{0.0f, 10.0f, 0.0f}, 2.5f);
    ASSERT_NE(pTorpedo->GetActor(), nullptr);
    ASSERT_NE(pTorpedo->GetMesh(), nullptr);
    bool bWasUnder = false;
    // The time limit keeps a torpedo that never enters the water from hanging the test; the
    // ASSERT_TRUE after the loop then reports it. The limit of 3 leaves half a second after the
    // delay of 2.5.
    while (!pTorpedo->IsInWater() && CurrentFrame().fGameTime < 3.0f) {
        Frames(1);
        // Once set this stays set. It shows that the depth was reached while the torpedo still
        // counted as out of the water, so it was the delay that held the engine back.
        bWasUnder = bWasUnder || Height(*pTorpedo) < -0.5f;
        const float3 v = pTorpedo->GetActor()->GetLinearVelocitySDK();
        ASSERT_LT(std::fabs(v.z), 0.5f) << "no thrust before the engine delay, at " << CurrentFrame().fGameTime;
        // The frame that ends the loop may already have started the run sound, so silence is
        // demanded only while the torpedo is still out of the water.
        if (!pTorpedo->IsInWater())
            EXPECT_FALSE(pTorpedo->GetRunSound()->IsPlaying());
    }
    EXPECT_TRUE(bWasUnder) << "it was under water before its engine delay ran out";
    ASSERT_TRUE(pTorpedo->IsInWater());
    EXPECT_GE(CurrentFrame().fGameTime, 2.5f);
    EXPECT_EQ(m_sounds.Count("Splash"), 1);
    EXPECT_TRUE(pTorpedo->GetRunSound()->IsPlaying());
    Frames(FramesFor(3.0f));
    EXPECT_GT(pTorpedo->GetPosition().z, 20.0f) << "then it runs";

    // Without an engine delay it still waits for both of its ends.
    CTorpedo* pSecond = Launch(float3{50.0f, 10.0f, 0.0f});
    ASSERT_TRUE(FramesUntilInWater(*pSecond, FramesFor(5.0f)));
    // The higher end lies 3 times the pitch part above the middle. At height -1.2 with f.y at -0.2
    // that is -1.2 + 0.6 = -0.6. The limit comes to 0.5, a slack of 1 for the movement within the
    // last frame.
    const float3 f = Forward(*pSecond);
    EXPECT_LT(Height(*pSecond) + 3.0f * std::fabs(f.y), -0.5f + 1.0f) << "both ends near or below -0.5";
    EXPECT_LT(Height(*pSecond), -0.5f);
}

TEST_F(TorpedoTest, SubmarineTorpedoRunsAtOnceWithoutSplash)
{
    // Both torpedoes start at height 0, where the depth check cannot pass yet. Only the launcher's
    // object type differs, so that alone must put the first one in the water.
    Body submarine(PhysicsAPI::GROUP_NAVAL, CTorpedo::kSubmarineObjectType);
    CTorpedo* pFromSubmarine = Launch(float3{0.0f, 0.0f, 0.0f});
    pFromSubmarine->SetLauncher(&submarine.owner);
    CTorpedo* pFromBoat = Launch(float3{30.0f, 0.0f, 0.0f});
    Frames(2);
    EXPECT_TRUE(pFromSubmarine->IsInWater()) << "in the water from the first check";
    EXPECT_FALSE(pFromBoat->IsInWater()) << "its ends are not under yet";
    EXPECT_EQ(m_sounds.Count("Splash"), 0);
    // Released here, while the submarine that the first one points to still exists.
    pFromSubmarine->Release();
    pFromBoat->Release();
}

TEST_F(TorpedoTest, KeepsItsRunDepthAndAShallowDepthBecomesHalfAUnitDown)
{
    // A depth of 0 stands for the ammunition's own deepness. A depth above the surface such as 0.2
    // is run at -0.5, yet GetRunDepth still returns 0.2, so the limit is not applied to the stored
    // value.
    const struct {
        float fRunDepth, fExpected;
    } cases[] = {{-3.0f, -3.0f}, {0.2f, -0.5f}, {0.0f, -2.0f}};
    std::vector<CTorpedo*> torpedoes;
    // They start at -1.5, so the first has to dive and the second has to climb to reach its depth.
    // Lanes 40 apart keep them from touching one another.
    for (size_t i = 0; i < std::size(cases); ++i)
        torpedoes.push_back(Launch(float3{40.0f * float(i), -1.5f, 0.0f}, 0.0f, cases[i].fRunDepth));
    Frames(FramesFor(8.0f));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(torpedoes[i]->GetRunDepth(), cases[i].fRunDepth == 0.0f ? Torpedo().deepness : cases[i].fRunDepth);
        // The tolerance of 0.6 allows for swinging around the depth. For -3 it accepts -3.6 to
        // -2.4 and for -0.5 it accepts -1.1 to 0.1, so staying at the starting -1.5 fails both.
        EXPECT_NEAR(Height(*torpedoes[i]), cases[i].fExpected, 0.6f) << cases[i].fRunDepth;
        EXPECT_GT(torpedoes[i]->GetPosition().z, 100.0f) << cases[i].fRunDepth;
    }
}

TEST_F(TorpedoTest, BreakingTheSurfaceStopsPropulsionUntilItReenters)
{
    CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f}, 0.0f, -3.0f);
    Frames(FramesFor(1.0f));
    ASSERT_TRUE(pTorpedo->IsInWater());
    CPhysActor* pActor = pTorpedo->GetActor();
    float4x3 mPose = pActor->GetGlobalPoseSDK();
    // Only the position changes: the torpedo is put 2 above the sea with its rotation and its z
    // kept.
    mPose.SetTranslation(float3{0.0f, 2.0f, mPose.Translation().z});
    pActor->SetGlobalPose(mPose);
    // The first step notices that the torpedo is out of the water, the second one must then leave
    // the engine force alone. Stepping directly keeps the world from dropping it back into the sea
    // between the two.
    const float fForce = pTorpedo->GetEngineForce();
    pTorpedo->StepPhysics(pActor, 1.0f / 60.0f);
    EXPECT_FALSE(pTorpedo->IsInWater());
    pTorpedo->StepPhysics(pActor, 1.0f / 60.0f);
    EXPECT_EQ(pTorpedo->GetEngineForce(), fForce) << "no engine while out of the water";
    EXPECT_TRUE(FramesUntilInWater(*pTorpedo, FramesFor(5.0f))) << "it runs again once back under";
}

TEST_F(TorpedoTest, GuidanceEndsNearBehindStraightAheadOrAfterItsTime)
{
    CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f}, 0.0f, -3.0f);
    Frames(2);
    ASSERT_TRUE(pTorpedo->IsInWater());
    // The points are laid out around this position with the torpedo heading along +z, so x is
    // aside and z is ahead.
    const float3 p = pTorpedo->GetActor()->GetGlobalPoseSDK().Translation();
    const float fNow = CurrentFrame().fGameTime;
    const float fLaunched = pTorpedo->GetLaunchTime();
    // Each ending row breaks one condition. The point at 60, 60 is about 85 away, under the 100;
    // the one at 300, -300 is 424 away but behind; the one at 0, 500 has nothing to the side to
    // steer for. The last row allows half the time already run since the launch.
    const struct {
        const char* what;
        float3 point;
        float fTime;
        bool bEnds;
    } cases[] = {
        {"ahead and aside, in time", p + float3{300.0f, 0.0f, 300.0f}, 100.0f, false},
        {"within 100", p + float3{60.0f, 0.0f, 60.0f}, 100.0f, true},
        {"behind", p + float3{300.0f, 0.0f, -300.0f}, 100.0f, true},
        {"straight ahead", p + float3{0.0f, 0.0f, 500.0f}, 100.0f, true},
        {"time over", p + float3{300.0f, 0.0f, 300.0f}, (fNow - fLaunched) * 0.5f, true},
    };
    for (const auto& c : cases) {
        // An ended guidance has its time at 0, so it must be given anew for every row.
        pTorpedo->SetGuidance(c.point, c.fTime);
        // Read after SetGuidance and before the step, so that only what the step does to the
        // course is compared.
        const float2 before = pTorpedo->GetCourse();
        pTorpedo->StepPhysics(pTorpedo->GetActor(), 1.0f / 60.0f);
        EXPECT_EQ(pTorpedo->GetGuidanceTime() == 0.0f, c.bEnds) << c.what;
        if (c.bEnds) {
            EXPECT_EQ(pTorpedo->GetCourse().x, before.x) << c.what << ": the course stays as last set";
        } else {
            // The point is 300 aside and 300 ahead, so the unit course has two equal parts of
            // 0.707. The course's y is the world's z.
            EXPECT_NEAR(pTorpedo->GetCourse().x, std::sqrt(0.5f), 0.01f) << c.what;
            EXPECT_NEAR(pTorpedo->GetCourse().y, std::sqrt(0.5f), 0.01f) << c.what;
        }
    }
}

// The cap must hold at a crawl as well as at a speed of 200, and the torpedo must still turn in
// each case.
TEST_F(TorpedoTest, TurnRateStaysWithinItsCap)
{
    CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f}, 0.0f, -3.0f);
    Frames(2);
    ASSERT_TRUE(pTorpedo->IsInWater());
    CPhysActor* pActor = pTorpedo->GetActor();
    for (const float fSpeed : {5.0f, 30.0f, 200.0f}) {
        // The speed is laid along the current heading, as the steps before may have turned the
        // torpedo.
        pActor->SetLinearVelocity(Forward(*pTorpedo) * fSpeed);
        // Ordered to turn to the side at full speed.
        pTorpedo->SetGuidance(pActor->GetGlobalPoseSDK().Translation() + float3{1000.0f, 0.0f, 200.0f}, 100.0f);
        pTorpedo->StepPhysics(pActor, 1.0f / 60.0f);
        const float fRate = Length(pActor->GetAngularVelocity());
        EXPECT_LE(fRate, CTorpedo::kMaxTurnRate + 1e-3f) << fSpeed;
        EXPECT_GT(fRate, 0.0f) << fSpeed;
    }
}

// Land sets a torpedo off whether it is armed or not. A vessel needs an armed one, and a homing
// torpedo takes no vessel but its target.
TEST_F(TorpedoTest, ContactsSetItOffByWhatTheyTouch)
{
    Body land(PhysicsAPI::GROUP_LAND);
    Body vessel(PhysicsAPI::GROUP_NAVAL);
    Body target(PhysicsAPI::GROUP_NAVAL);
    const struct {
        const char* what;
        Body* pOther;
        bool bArmed, bHoming, bHit;
    } cases[] = {
        {"land, unarmed", &land, false, false, true},
        {"vessel, unarmed", &vessel, false, false, false},
        {"vessel, armed", &vessel, true, false, true},
        {"homing: another vessel", &vessel, true, true, false},
        {"homing: its target", &target, true, true, true},
        {"homing: land", &land, false, true, true},
    };
    for (const auto& c : cases) {
        CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f});
        pTorpedo->SetHoming(c.bHoming);
        pTorpedo->SetTarget(&target.owner);
        EXPECT_EQ(pTorpedo->IsTargetOnly(), c.bHoming) << c.what;
        // Arming takes running time, so an unarmed case is simply one whose contact comes before
        // any frame. The extra 0.2 seconds steps clear of the exact moment of arming.
        if (c.bArmed)
            Frames(FramesFor(Torpedo().detonator_activation_time + 0.2f));
        ASSERT_EQ(pTorpedo->IsArmed(), c.bArmed) << c.what;
        pTorpedo->OnContact(ContactWith(*pTorpedo, *c.pOther));
        // No frame runs after the contact, so the torpedo is still there to be asked and to be
        // released by hand.
        EXPECT_EQ(pTorpedo->IsHit(), c.bHit) << c.what;
        EXPECT_EQ(pTorpedo->IsExploded(), c.bHit) << c.what;
        pTorpedo->Release();
    }
}

TEST_F(TorpedoTest, ShellsThatSinkAnArmedTorpedoSetItOff)
{
    for (const bool bArmed : {false, true}) {
        CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f});
        if (bArmed)
            Frames(FramesFor(Torpedo().detonator_activation_time + 0.2f));
        ASSERT_EQ(pTorpedo->IsArmed(), bArmed);
        HeavyShell shell;
        pTorpedo->OnProjectileHit(shell, pTorpedo->GetPosition());
        EXPECT_LE(pTorpedo->GetHP(), 0.0f);
        // The hit points run out in both cases. An unarmed torpedo is sunk without counting as
        // hit.
        EXPECT_EQ(pTorpedo->IsHit(), bArmed);
        pTorpedo->Release();
    }
}

TEST_F(TorpedoTest, HitsExplodeUnlessTheReliabilityDrawFails)
{
    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
    // A fixed seed makes the draws the same in each run. At 0.95 about 10 of 200 should fail, so
    // the bounds of 1 to 29 are wide.
    os::Random::Seed(7);
    constexpr int kShots = 200;
    for (int i = 0; i < kShots; ++i) {
        CTorpedo* pTorpedo = Launch(float3{float(i) * 20.0f, -3.0f, 0.0f});
        pTorpedo->SetReliability(0.95f);
        pTorpedo->Detonate();
    }
    Frames(1);
    Frames(1);
    const int nDuds = kShots - nExplosions;
    EXPECT_GT(nDuds, 0);
    EXPECT_LT(nDuds, 30);
    // Duds have to leave the scene too: a failed draw suppresses the explosion, not the removal.
    for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
        EXPECT_EQ(dynamic_cast<CTorpedo*>(m_pRoot->GetChild(i)), nullptr) << "every hit torpedo is gone";
}

TEST_F(TorpedoTest, LauncherCountsTheShotAndIsForgottenWhenItGoes)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    auto* pStats = new CMissionNavalStats();
    pBoat->SetStatsRecord(pStats);
    CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 50.0f});
    // The shot is counted by this call and not by the launch, so the total is 1 right after it.
    pTorpedo->SetLauncher(pBoat);
    EXPECT_EQ(pStats->bulletsTotal[WEAPON_CATEGORY_TORPEDOES], 1u);
    EXPECT_EQ(pTorpedo->GetLauncherStats(), pStats);
    EXPECT_EQ(pTorpedo->GetLauncher(), pBoat);
    // The record is taken off the boat first; the test gives up its own reference to it at the
    // end.
    pBoat->SetStatsRecord(nullptr);
    pBoat->Release();
    EXPECT_EQ(pTorpedo->GetLauncher(), nullptr);
    pStats->Release();
}

TEST_F(TorpedoTest, ExpiresWithoutExplodingAfterItsLifetime)
{
    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
    // A copy, so that the shared ammunition record keeps its lifetime for other tests. It has to
    // outlive the torpedo, which refers to the record it was given.
    CAmmoTypeManager::AMMO_TTX shortLived = Torpedo();
    shortLived.lifetime = 2.0f;
    const float3 z{0.0f, 0.0f, 1.0f};
    auto* pTorpedo = new CTorpedo(CAmmoTypeManager::AMMO_PARAMS(), shortLived, float3{0.0f, -3.0f, 0.0f}, z, float3{},
                                  z, CurrentFrame().fGameTime, 1000.0f, 0.0f);
    EXPECT_EQ(pTorpedo->GetExpectedRunTime(), 2.0f) << "at most the lifetime";
    EXPECT_FALSE(pTorpedo->IsShown()) << "unseen until the relations are refreshed";
    // Counted with the torpedo already made, so its expiry must bring the list down by exactly
    // one.
    const uint32_t nSea = WorldObjectRegistry::GetList(WorldObjectRegistry::kSea).GetSize();
    Frames(FramesFor(pTorpedo->GetLifetime() + 0.5f));
    EXPECT_EQ(nExplosions, 0);
    EXPECT_EQ(WorldObjectRegistry::GetList(WorldObjectRegistry::kSea).GetSize(), nSea - 1);
}

// The eye is 10 up and looks along +x, so the expected spawn point of 10, 5 is 10 ahead of it and
// 5 below.
struct FixedCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return {0.0f, 10.0f, 0.0f}; }
    float3 GetLookVector() const override { return {1.0f, 0.0f, 0.0f}; }
};

TEST_F(TorpedoTest, ScriptsSpawnAnElcoTorpedoInFrontOfTheCamera)
{
    EXPECT_EQ(SpawnTorpedoAtCamera(), nullptr) << "no camera, no torpedo";
    FixedCamera camera;
    CurrentFrame().pCamera = &camera;
    CTorpedo* pTorpedo = SpawnTorpedoAtCamera();
    // Cleared before the first ASSERT, which may leave the test early: the frame must not keep a
    // pointer to a camera on the stack.
    CurrentFrame().pCamera = nullptr;
    ASSERT_NE(pTorpedo, nullptr);
    EXPECT_EQ(pTorpedo->GetAmmoType(), &Torpedo());
    const float3 p = pTorpedo->GetActor()->GetGlobalPoseSDK().Translation();
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    EXPECT_NEAR(pTorpedo->GetActor()->GetLinearVelocitySDK().x, 20.0f, 1e-3f);
    EXPECT_EQ(pTorpedo->GetCourse().x, 1.0f);
    EXPECT_EQ(pTorpedo->GetLauncher(), nullptr);
    EXPECT_LE(pTorpedo->GetTimeBeforeExplosion(), 0.0f);
    EXPECT_EQ(pTorpedo->GetParent(), m_pRoot);
}

TEST_F(TorpedoTest, TheProfilesComplexityBitMakesTorpedoesUnreliable)
{
    for (const uint32_t dwComplexity : {11u, 11u | CTorpedo::kUnreliableBit}) {
        // Set before the launch, as the reliability is read from a torpedo that has just been
        // made.
        CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.dwComplexity = dwComplexity;
        CTorpedo* pTorpedo = Launch(float3{0.0f, -3.0f, 0.0f});
        EXPECT_FLOAT_EQ(pTorpedo->GetReliability(), (dwComplexity & CTorpedo::kUnreliableBit) ? 0.95f : 1.0f);
        pTorpedo->Release();
    }
    // Drops the changed profile, so that tests run later do not start with the unreliable bit set.
    CProfileManager::DestroyInstance();
}

} // namespace
} // namespace weaponstest
