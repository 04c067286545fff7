// The turret on the generated deck gun: yaw limits and the way round,
// speeds and the soft stop, the pitch floor that holds the yaw back, parking,
// sweeping, firing limits, posing the mesh and the sounds that follow it.
#include "ArmedKinds.h"
#include "WorldFixture.h"

#include "core/State.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"
#include "world/CTurettObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace worldtest;

// One eighth is exact in binary, so products with the whole-number speeds used here carry no
// rounding: 64 degrees a second are exactly 8 a frame.
constexpr float kStep = 0.125f;

class TurretTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // No root drives the clock in these tests. Step and game time keep these values unless a
        // test writes to them.
        CurrentFrame().fStep = kStep;
        CurrentFrame().fGameTime = 1.0f;
    }
    void TearDown() override
    {
        if (m_pGun)
            m_pGun->Release();
        m_pTurret.reset();
        // Cleared only after the gun and the turret are gone, because the gun was built on an
        // object obtained through GetSceneObject.
        ClearSceneObjectRegistry();
        WorldFixture::TearDown();
    }
    // A turret loaded from its description, on the deck gun when asked.
    CTurettObject& Make(const std::string& sFields, bool bMesh = false)
    {
        // The turret goes before the gun whose mesh it was bound to. This also ends any reference
        // returned by an earlier call, so a test must not use it again.
        m_pTurret.reset();
        if (m_pGun)
            m_pGun->Release();
        m_pGun = nullptr;
        m_pTurret = std::make_unique<CTurettObject>();
        armedtest::LoadDescription(*m_pTurret, ("<root>" + sFields + "</root>").c_str());
        if (bMesh) {
            // The environment variable must be set, since building a string from a null getenv
            // result is undefined.
            const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/WEAPONS/Turret/turret.vq";
            m_pGun = new CGameObject(GetSceneObject(sPath.c_str()));
            EXPECT_NE(m_pGun->GetMesh(), nullptr) << sPath;
            m_pGun->Update(float4x3::Identity());
            m_pTurret->SetMeshObjects(nullptr, m_pGun);
            // The pivot is named before BindMesh, as the range of the raise animation is measured
            // on that node.
            m_pTurret->SetLocator("pivot");
            m_pTurret->BindMesh(false);
        }
        return *m_pTurret;
    }
    // Frames of turning toward a yaw; every yaw passed on the way.
    std::vector<float> TurnYaw(CTurettObject& turret, float fTarget, int nFrames)
    {
        // Each TurnYawTo call counts as one frame of kStep seconds.
        std::vector<float> yaws;
        for (int i = 0; i < nFrames; ++i) {
            turret.TurnYawTo(fTarget);
            yaws.push_back(turret.GetYaw());
        }
        return yaws;
    }
    float3 PivotAxis(int nRow)
    {
        // Poses the gun at the origin first, so the returned row is a direction in the gun's own
        // axes and reflects the turret's latest angles.
        m_pGun->Update(float4x3::Identity());
        return m_pGun->GetNodeMatrix(m_pGun->GetMesh()->FindNode("pivot")).Row(nRow);
    }

    std::unique_ptr<CTurettObject> m_pTurret;
    CGameObject* m_pGun = nullptr;
};

TEST_F(TurretTest, ASectorThroughZeroSplitsItsForbiddenSideAtTheMiddleAndTurnsThroughZero)
{
    // The allowed sector is the 120 degrees from 300 through 0 to 60. The middle of the forbidden
    // side is 180, so 200 ends at 300 and 170 at 60.
    CTurettObject& turret = Make("<min_yaw val=\"300\"/><max_yaw val=\"60\"/><max_yaw_speed val=\"40\"/>");
    EXPECT_EQ(turret.GetYaw(), 0.0f);
    const struct {
        float fTarget, fEnd;
    } cases[] = {{200.0f, 300.0f}, {170.0f, 60.0f}, {200.0f, 300.0f}};
    for (const auto& c : cases) {
        // Every yaw on the way is checked, not just the last: between the two limits the turret
        // has to go the 120 degrees through zero and not cut across the forbidden side. At 5
        // degrees a frame, 400 frames leave ample time for the soft stop.
        for (float fYaw : TurnYaw(turret, c.fTarget, 400))
            EXPECT_TRUE(fYaw >= 300.0f - 1e-3f || fYaw <= 60.0f + 1e-3f) << c.fTarget << ": " << fYaw;
        // The soft stop closes in on the target without passing it.
        EXPECT_NEAR(turret.GetYaw(), c.fEnd, 0.02f) << c.fTarget;
        EXPECT_TRUE(turret.IsYawTargetClamped());
    }
}

TEST_F(TurretTest, WithoutLimitsTheShorterWayIsTakenAndTheLastFiveDegreesSlowDown)
{
    CTurettObject& turret = Make("<max_yaw_speed val=\"64\"/>");
    turret.TurnYawTo(190.0f);
    // -170 degrees: full speed the other way round.
    EXPECT_FLOAT_EQ(turret.GetYawSpeed(), -64.0f);
    // 64 x 0.125 = 8 degrees back from 0, wrapped to 352.
    EXPECT_FLOAT_EQ(turret.GetYaw(), 352.0f);

    // Both targets are in reach this frame; the nearer one only by 0.2 x 4.
    turret.SetYaw(0.0f);
    turret.TurnYawTo(4.0f);
    // Four degrees in one frame would need 32 degrees a second; the slowdown of 4/5 makes it 25.6,
    // and so a move of 3.2.
    EXPECT_FLOAT_EQ(turret.GetYawSpeed(), 4.0f / kStep * 0.8f);
    EXPECT_FLOAT_EQ(turret.GetYaw(), 3.2f);
    turret.SetYaw(0.0f);
    turret.TurnYawTo(6.0f);
    // Six degrees is outside the slow zone and needs 48 degrees a second, below the limit of 64,
    // so the target is met in one frame.
    EXPECT_FLOAT_EQ(turret.GetYaw(), 6.0f);
}

TEST_F(TurretTest, ParkingToleranceWrapsRoundTheCircle)
{
    CTurettObject& turret = Make("");
    // The parking yaw is 1. The cases put the tolerance at 3 degrees inclusive: 359 is 2 away and
    // 4 is 3 away, while 357 is 4 away and 4.5 is 3.5 away.
    turret.SetupAiming(KeyCurve{}, KeyCurve{}, 0.0f, 0.0f, true, false, 1.0f, 0.0f);
    const struct {
        float fYaw;
        bool bAimed;
    } cases[] = {{359.0f, true}, {357.0f, false}, {4.0f, true}, {4.5f, false}, {1.0f, true}};
    for (const auto& c : cases) {
        turret.SetYaw(c.fYaw);
        EXPECT_EQ(turret.IsAimed(), c.bAimed) << c.fYaw;
    }
    // With parking switched off there is no yaw to return to, so even the far side counts as
    // aimed.
    turret.SetParkingAllowed(false);
    turret.SetYaw(180.0f);
    EXPECT_TRUE(turret.IsAimed());
}

TEST_F(TurretTest, SweepingWithoutLimitsMovesUpToFortyFiveDegreesOfTargetAFrame)
{
    // This speed would allow 125 degrees a frame, so the 45 seen below come from the moving target
    // and not from the speed limit.
    CTurettObject& turret = Make("<max_yaw_speed val=\"1000\"/>");
    turret.SetMode(CTurettObject::kSweepToMax);
    for (int i = 1; i <= 4; ++i) {
        turret.Update();
        EXPECT_NEAR(turret.GetYaw(), std::fmod(45.0f * float(i), 360.0f), 1e-3f) << i;
    }
    turret.SetMode(CTurettObject::kSweepToMin);
    turret.Update();
    EXPECT_NEAR(turret.GetYaw(), 135.0f, 1e-3f);
}

TEST_F(TurretTest, ARisingMovementLimitHoldsTheYawUntilTheBarrelHasRisen)
{
    // The floor rises from 0 at yaw 36 to 40 at yaw 72; the barrel gains 10
    // degrees a second at most.
    CTurettObject& turret = Make("<max_yaw_speed val=\"90\"/><max_pitch val=\"80\"/><max_pitch_speed val=\"10\"/>"
                                 "<pitch_acc val=\"1000\"/><raise_ani>raise</raise_ani>",
                                 true);
    // Keys are fractions of the full circle: 0.1 x 360 = 36 and 0.2 x 360 = 72 degrees.
    KeyCurve floor;
    floor.AddKey(0.1f, 0.0f);
    floor.AddKey(0.2f, 40.0f);
    turret.SetupAiming(floor, KeyCurve{}, 0.0f, 0.0f, false, false, 0.0f, 0.0f);
    // The barrel must be able to reach the floor's top of 40, or the yaw would be held for good
    // and the loop would prove nothing.
    ASSERT_NEAR(turret.GetRaiseRange().y, 45.0f, 1e-3f);
    // Level and at yaw 90, so the aim itself asks for pitch 0 and any rise comes from the floor
    // alone.
    turret.SetTargetDirection({1.0f, 0.0f, 0.0f});
    turret.Follow();
    float fPrevYaw = 0.0f;
    // The barrel gains at most 1.25 degrees a frame and needs at least 32 frames for 40 degrees;
    // 200 leave room for the yaw to follow.
    for (int i = 0; i < 200; ++i) {
        turret.Update();
        const float fFloor = floor.Evaluate(turret.GetYaw() / 360.0f);
        // The rule under test, checked in each frame: the yaw may advance only as far as the
        // present pitch clears the floor there.
        EXPECT_GE(turret.GetPitch() + 1e-3f, fFloor) << "frame " << i << " yaw " << turret.GetYaw();
        EXPECT_GE(turret.GetYaw() + 1e-3f, fPrevYaw);
        fPrevYaw = turret.GetYaw();
    }
    EXPECT_NEAR(turret.GetYaw(), 90.0f, 0.1f);
    EXPECT_NEAR(turret.GetPitch(), 40.0f, 1e-3f);
    // Beyond its last key the floor stays at 40, so at yaw 90 the barrel rests on it and cannot
    // come down to the level target.
    EXPECT_TRUE(turret.IsStuckToBorder());
}

TEST_F(TurretTest, TheMeshIsPosedByYawAndPitchAndTheRaiseRangeIsMeasuredOnThePivot)
{
    CTurettObject& turret = Make("<rotate_ani>rotate</rotate_ani><raise_ani>raise</raise_ani>"
                                 "<max_pitch val=\"80\"/><max_pitch_speed val=\"1000\"/><max_yaw_speed val=\"1000\"/>",
                                 true);
    // The deck gun's barrel goes from 5 degrees down to 45 up.
    EXPECT_NEAR(turret.GetRaiseRange().x, -5.0f, 1e-3f);
    // The description allows 80 degrees, but the animation reaches only 45, and the target below
    // asks for exactly that.
    EXPECT_NEAR(turret.GetRaiseRange().y, 45.0f, 1e-3f);
    turret.SetTargetDirection({1.0f, 1.0f, 0.0f});
    turret.Follow();
    // One frame is enough, since both speeds allow 125 degrees in it.
    turret.Update();
    EXPECT_NEAR(turret.GetYaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(turret.GetPitch(), 45.0f, 1e-3f);
    // The pivot's barrel axis now points where the target lies.
    const float3 vcAxis = PivotAxis(2);
    EXPECT_NEAR(vcAxis.x, 0.70710678f, 1e-3f);
    EXPECT_NEAR(vcAxis.y, 0.70710678f, 1e-3f);
    EXPECT_NEAR(vcAxis.z, 0.0f, 1e-3f);
    EXPECT_TRUE(turret.IsAimedAt(0.5f));
    // The aim point lies 1000 units out along the barrel, so its x is 1000 times the axis
    // component.
    EXPECT_NEAR(turret.GetAimPoint().x, 1000.0f * 0.70710678f, 0.5f);
}

TEST_F(TurretTest, AMissingRaiseAnimationFixesThePitch)
{
    CTurettObject& turret = Make("<max_pitch val=\"80\"/><max_pitch_speed val=\"1000\"/>", true);
    // Speed and limit would both allow 30 degrees in this frame, so only the missing animation,
    // index -1, keeps the pitch at 0.
    turret.TurnPitchTo(30.0f);
    EXPECT_EQ(turret.GetPitch(), 0.0f);
    EXPECT_EQ(turret.GetRaiseAnimation(), -1);
}

TEST_F(TurretTest, FiringNeedsTheYawSectorAndThePitchAboveTheActionLimit)
{
    CTurettObject& turret = Make("");
    KeyCurve action;
    // A single key makes the limit 10 degrees at every yaw.
    action.AddKey(0.0f, 10.0f);
    turret.SetupAiming(KeyCurve{}, action, 300.0f, 60.0f, false, false, 0.0f, 0.0f);
    const float s = 0.70710678f;
    EXPECT_TRUE(turret.CanFireAt({0.0f, 0.5f, 1.0f}));   // ahead, 26 degrees up
    // A rise of 0.1 over 1 is about 5.7 degrees, under the limit of 10.
    EXPECT_FALSE(turret.CanFireAt({0.0f, 0.1f, 1.0f}));  // ahead, below the limit
    // About 26 degrees up, so the pitch would do and the refusal comes from the sector alone.
    EXPECT_FALSE(turret.CanFireAt({s, 0.5f, -s}));       // yaw 135: outside the sector
    EXPECT_TRUE(turret.CanFireAt({-0.5f, 0.5f, 1.0f}));  // yaw 333
}

TEST_F(TurretTest, SoundsFollowTheMotionAndZeroSpeedLimitsKeepTheBasePitch)
{
    // Has to exist before Make, so that it can catch the sounds the turret creates while loading.
    armedtest::TestSounds sounds;
    CTurettObject& turret = Make("<rise_sound_pitch val=\"0.5\"/><rotate_sound_pitch val=\"2\"/>"
                                 "<m_dwSoundBehavior val=\"15\"/><max_yaw_speed val=\"0\"/>",
                                 true);
    armedtest::TestSound* pRotate = sounds.pLastRotate;
    armedtest::TestSound* pRise = sounds.pLastRise;
    ASSERT_NE(pRotate, nullptr);
    EXPECT_EQ(turret.GetSoundBehavior(), 15u);
    // Third-person bits hang both sounds on the low-poly mesh.
    EXPECT_EQ(pRotate->Object().GetParent(), m_pGun);
    turret.Update();
    // With a yaw limit of 0 there is no meaningful share of full speed to bend the pitch by, so
    // the described value must come through unchanged.
    EXPECT_FLOAT_EQ(pRotate->fPitch, 2.0f);
    EXPECT_FLOAT_EQ(pRise->fPitch, 0.5f);
    EXPECT_FALSE(pRotate->bPlaying);

    m_pTurret.reset();
    CTurettObject& moving = Make("<rotate_sound_pitch val=\"2\"/><m_dwSoundBehavior val=\"10\"/>"
                                 "<max_yaw_speed val=\"8\"/>",
                                 true);
    // The new turret has made its own sounds, so the pointer is fetched again; the ones taken
    // before belonged to the turret just destroyed.
    pRotate = sounds.pLastRotate;
    moving.SetMode(CTurettObject::kSweepToMax);
    moving.Update();
    EXPECT_TRUE(pRotate->bPlaying);
    EXPECT_FLOAT_EQ(pRotate->fPitch, 2.0f);
    moving.Hold();
    // The sound outlasts the motion by a short while: it still plays 0.1 s of game time after the
    // hold and is silent by 0.3 s, so a brief stop does not cut it off.
    CurrentFrame().fGameTime += 0.1f;
    moving.Update();
    EXPECT_TRUE(pRotate->bPlaying);
    CurrentFrame().fGameTime += 0.2f;
    moving.Update();
    EXPECT_FALSE(pRotate->bPlaying);
}

TEST_F(TurretTest, SavedStateRoundTripsTheMotion)
{
    CTurettObject& turret = Make("<max_yaw_speed val=\"10\"/>");
    turret.SetTargetDirection({1.0f, 0.0f, 0.0f});
    turret.Follow();
    // One frame covers at most 1.25 of the 90 degrees, so the state is saved in the middle of a
    // turn, with a yaw and a speed worth comparing.
    turret.Update();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(turret.TransferState(&state));
    // The same object is turned from saving to loading, and TransferState serves both directions,
    // so its fields must pass in the same order each time.
    state.SetDirection(SaveLoadSystem::State::Load);
    // Made without a description, so the motion compared below has to come from the saved state.
    CTurettObject copy;
    ASSERT_TRUE(copy.TransferState(&state));
    EXPECT_EQ(copy.GetYaw(), turret.GetYaw());
    EXPECT_EQ(copy.GetYawSpeed(), turret.GetYawSpeed());
    EXPECT_EQ(copy.GetMode(), CTurettObject::kFollow);
    EXPECT_EQ(copy.GetTargetDirection(), turret.GetTargetDirection());
    EXPECT_EQ(copy.GetYawTarget(), turret.GetYawTarget());
}

} // namespace
