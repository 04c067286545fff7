// The single-ship control's move behaviours: following and retreating
// from a target, manual steering, a target that goes away, and the saved
// state with its target.
#include "AvoidFixture.h"

#include "core/State.h"

#include <cmath>
#include <numbers>

using namespace aitest;

namespace {

// Checks how a ship's single control turns a behaviour into way nodes, engine powers and rudder.
// The tests place ships by hand, give one control its parameters and a behaviour, run Update
// themselves and read the results back. The ships stand still unless a test places them anew, so
// the distances in the cases hold exactly. Vessels belong to m_vessels, and erasing one there is
// how a target goes away in the middle of a behaviour.
class MoveBehaviourTest : public AvoidFixture {
protected:
    NAI::CNavalControl* Control(CNavalObject* pShip)
    {
        auto* pControl = ControlOf<NAI::CNavalControl>(pShip);
        pControl->Enable();
        return pControl;
    }
    // All fields but the target keep their defaults, so the distances expected in the follow and
    // retreat tests are the defaults of MoveBehaviorParams and change with them.
    static NAI::MoveBehaviorParams Params(CNavalObject* pTarget)
    {
        NAI::MoveBehaviorParams params;
        params.m_pTargetObject.Reset(pTarget);
        return params;
    }
};

TEST_F(MoveBehaviourTest, FollowingSteersForTheTargetOnlyBeyondItsRadiusAndTheDistance)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    VesselSpec big;
    big.fBoundingRadius = 60.0f;
    auto* pTarget = AddShip(big, {0.0f, 0.0f, 150.0f}, 0.0f, 0.0f);
    auto* pControl = Control(pOwn);
    NAI::MoveBehaviorParams params = Params(pTarget);
    // Abeam of the target, clear of its hull.
    params.m_vOffsetFromTarget = float2(80.0f, -10.0f);
    pControl->SetMoveBehaviorParams(params);
    pControl->SetMoveBehavior(NAI::CNavalControl::kFollow);
    struct Case {
        float fDistance;
        bool bSteers;
    };
    // The default 40 beyond the target's radius 60.
    for (const Case& c : {Case{150.0f, true}, Case{101.0f, true}, Case{99.0f, false}}) {
        // The limit is 60 + 40 = 100 between the centres: 101 still steers, 99 does not. The cases
        // run from far to near on one control, so the last one also shows that the way node of the
        // case before is dropped while the behaviour stays kFollow.
        pTarget->Place({0.0f, 0.0f, c.fDistance}, 0.0f, 0.0f);
        pControl->Update(0.3f);
        EXPECT_EQ(pControl->GetMoveBehavior(), NAI::CNavalControl::kFollow);
        ASSERT_EQ(pControl->GetWayNodes().GetSize(), c.bSteers ? 1u : 0u) << c.fDistance;
        if (c.bSteers) {
            const float3 p = pControl->GetWayNodes()[0].m_vPosition;
            EXPECT_FLOAT_EQ(p.x, 80.0f);
            // The node is the target's position plus the offset (80, -10). For the target at 150
            // that is x = 80, z = 140.
            EXPECT_FLOAT_EQ(p.z, c.fDistance - 10.0f);
        }
    }
}

TEST_F(MoveBehaviourTest, RetreatingHeadsAwayToOneAndAHalfTimesTheDistance)
{
    auto* pOwn = AddShip({}, {100.0f, 0.0f, 200.0f}, 0.0f, 0.0f);
    auto* pTarget = AddShip({}, {100.0f, 0.0f, 1200.0f}, 0.0f, 0.0f);
    auto* pControl = Control(pOwn);
    pControl->SetMoveBehaviorParams(Params(pTarget));
    pControl->SetMoveBehavior(NAI::CNavalControl::kRetreat);
    pControl->Update(0.3f);
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 1u);
    const float3 away = pControl->GetWayNodes()[0].m_vPosition;
    EXPECT_NEAR(away.x, 100.0f, 1e-3f);
    // The target is 1000 away towards +z, so the node lies towards -z at 200 - 3750 = -3550. The
    // 3750 is 1.5 times the default distance of 2500, counted from the ship and not from the
    // target.
    EXPECT_NEAR(away.z, 200.0f - 3750.0f, 1e-2f) << "3750 from the ship, on the far side from the target";

    pTarget->Place({100.0f, 0.0f, 2800.0f}, 0.0f, 0.0f);
    pControl->Update(0.3f);
    EXPECT_TRUE(pControl->GetWayNodes().IsEmpty()) << "2600 away is far enough";

    // A target in the very same place: away along +x.
    pTarget->Place({100.0f, 0.0f, 200.0f}, 0.0f, 0.0f);
    pControl->Update(0.3f);
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 1u);
    // Coinciding positions give no direction of their own, so a fixed axis has to stand in. The
    // node comes out at x = 100 - 3750 = -3650 with z unchanged.
    EXPECT_NEAR(pControl->GetWayNodes()[0].m_vPosition.x, 100.0f - 3750.0f, 1e-2f);
    EXPECT_NEAR(pControl->GetWayNodes()[0].m_vPosition.z, 200.0f, 1e-3f);
}

TEST_F(MoveBehaviourTest, ManualSteeringTurnsOnTheEnginesToOneSideAndOnTheRudderToTheOther)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);  // heading +z: atan2 heading 90 degrees
    auto* pControl = Control(pOwn);
    pControl->SetMoveBehavior(NAI::CNavalControl::kManual);
    // Angles run from +x towards +z, so 90 is the ship's own heading and 120 and 60 lie 30 degrees
    // to either side of it.
    const auto direction = [](float fDegrees) {
        const float a = fDegrees * kPi / 180.0f;
        return float3(std::cos(a), 0.0f, std::sin(a));
    };
    pControl->SetManualDirection(direction(120.0f));
    pControl->Update(0.3f);
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), 0.0f);
    EXPECT_LT(pControl->GetPowerEngineLeft(), -0.1f);
    EXPECT_FLOAT_EQ(pControl->GetPowerEngineRight(), -pControl->GetPowerEngineLeft()) << "opposite powers";

    pControl->SetManualDirection(direction(60.0f));
    // The opposite engine powers of the first turn must not linger: this update has to set both
    // engines as well as the rudder.
    pControl->Update(0.3f);
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), -1.0f) << "hard over";
    EXPECT_FLOAT_EQ(pControl->GetPowerEngineLeft(), pControl->GetPowerEngineRight());
    EXPECT_FLOAT_EQ(pControl->GetPowerEngineLeft(), 0.0f) << "engines from the manual speed, 0";
}

TEST_F(MoveBehaviourTest, AReleasedTargetEndsTheBehaviourInTheNextFrameWithoutAHandOver)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    auto* pTarget = AddShip({}, {0.0f, 0.0f, 800.0f}, 0.0f, 0.0f);
    auto* pControl = Control(pOwn);
    pControl->SetMoveBehaviorParams(Params(pTarget));
    pControl->SetMoveBehavior(NAI::CNavalControl::kFollow);
    pControl->Update(0.3f);
    EXPECT_EQ(pControl->GetWayNodes().GetSize(), 1u);
    std::erase_if(m_vessels, [pTarget](const auto& p) { return p.get() == pTarget; });
    // The reference empties as the ship is released, before any update. The behaviour itself
    // changes to kHold in the next Update.
    EXPECT_EQ(pControl->GetTarget(), nullptr);
    // A rudder value that the control did not set: if the update handed its own steering over to
    // the ship, the 0.25 would be overwritten.
    pOwn->SetRudder(0.25f);
    pControl->Update(0.3f);
    EXPECT_EQ(pControl->GetMoveBehavior(), NAI::CNavalControl::kHold);
    EXPECT_FLOAT_EQ(pOwn->GetRudderRequest(), 0.25f) << "nothing handed over in that frame";
}

TEST_F(MoveBehaviourTest, ASavedFollowRestoresItsTargetAndForgetsItOnRelease)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    auto* pLeader = AddShip({}, {500.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    auto* pTarget = AddShip({}, {0.0f, 0.0f, 800.0f}, 0.0f, 0.0f);
    auto* pControl = Control(pOwn);
    // The values are all different, so a field that is skipped or swapped with another in the
    // saved state shows up in the comparisons.
    NAI::MoveBehaviorParams params = Params(pTarget);
    params.m_fMaxDistance = 75.0f;
    params.m_fMinDistance = 900.0f;
    params.m_vOffsetFromTarget = float2(5.0f, 6.0f);
    pControl->SetMoveBehaviorParams(params);
    pControl->SetMoveBehavior(NAI::CNavalControl::kFollow);
    pControl->SetManualDirection(float3(1.0f, 0.0f, 0.0f));
    pControl->SetManualSpeed(7.0f);
    auto* pLeaderControl = ControlOf<NAI::CNavalControl>(pLeader);
    pControl->SetParentControl(pLeaderControl);
    EXPECT_EQ(pControl->GetRefControlCount(), 1u);
    pControl->PrepareSave();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pControl->TransferState(&state);

    // A second control for the same ship takes the state. PrepareSave has to come before the
    // saving transfer, and ResolveAfterLoad after the loading one, before the target is asked for.
    auto* pCopy = ControlOf<NAI::CNavalControl>(pOwn);
    state.SetDirection(SaveLoadSystem::State::Load);
    pCopy->TransferState(&state);
    pCopy->ResolveAfterLoad();
    EXPECT_EQ(pCopy->GetMoveBehavior(), NAI::CNavalControl::kFollow);
    EXPECT_EQ(pCopy->GetTarget(), pTarget);
    EXPECT_FLOAT_EQ(pCopy->GetMoveBehaviorParams().m_fMaxDistance, 75.0f);
    EXPECT_FLOAT_EQ(pCopy->GetMoveBehaviorParams().m_fMinDistance, 900.0f);
    EXPECT_FLOAT_EQ(pCopy->GetMoveBehaviorParams().m_vOffsetFromTarget.y, 6.0f);
    EXPECT_EQ(pCopy->GetParentControl(), nullptr) << "the leader's ship has no naval AI to name its control";

    // The restored target is tracked: its release leaves nothing dangling.
    std::erase_if(m_vessels, [pTarget](const auto& p) { return p.get() == pTarget; });
    EXPECT_EQ(pCopy->GetTarget(), nullptr);
    pCopy->Enable();
    pCopy->Update(0.3f);
    EXPECT_EQ(pCopy->GetMoveBehavior(), NAI::CNavalControl::kHold);
}

} // namespace
