// The steering law of one step on ships at rest: rudder and engine laws,
// the speed toward a point, move types and the step without a route.
#include "ControlFixture.h"

#include "AllocationCounter.h"
#include "physics/PhysicsAPI.h"

#include <cmath>
#include <numbers>

using namespace aitest;

namespace {

// Radians in one degree: the control takes its angles in radians, while the cases are written in
// degrees.
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

// The tests build a control for a described vessel and mostly ask one law at a time for its
// answer, setting public state such as the move type to reach a branch. The later ones run whole
// steps, in which SteerToNode or FollowWayNodes stores rudder and engine powers in the control and
// ApplyToVessel hands them to the ship.
class SteeringLawTest : public ControlFixture {};

TEST_F(SteeringLawTest, PerKindRudderBandsAndTheRudderLaw)
{
    auto pDestroyer = MakeControl();
    EXPECT_FLOAT_EQ(pDestroyer->GetRudderDeadAngle(), 1.0f * kDeg);
    EXPECT_FLOAT_EQ(pDestroyer->GetRudderFullAngle(), 12.0f * kDeg);
    struct Case {
        float fErrorDeg;
        float fRudder;
    };
    // Beyond the dead angle the command is the error divided by the full angle, limited to one: 6
    // / 12 gives 0.5, and 30 degrees gives full rudder. Half a degree lies inside the dead band
    // and gives none.
    for (const Case& c : {Case{0.5f, 0.0f}, Case{-0.5f, 0.0f}, Case{6.0f, 0.5f}, Case{-6.0f, -0.5f},
                          Case{30.0f, 1.0f}, Case{-179.0f, -1.0f}, Case{0.0f, 0.0f}})
        EXPECT_NEAR(pDestroyer->GetRudderCommand(c.fErrorDeg * kDeg), c.fRudder, 1e-5f) << c.fErrorDeg;
    // 350 degrees becomes -10, and -10 / 12 is -0.8333. Without the wrap the ship would take the
    // long way round with full rudder.
    EXPECT_NEAR(pDestroyer->GetRudderCommand(350.0f * kDeg), -0.8333333f, 1e-5f) << "errors wrap into [-pi, pi]";

    VesselSpec fastCutter;
    fastCutter.pszType = "TorpedoBoat";
    fastCutter.fMaxSpeed = 30.0f;
    auto pCutter = MakeControl(fastCutter);
    EXPECT_FLOAT_EQ(pCutter->GetRudderDeadAngle(), 2.0f * kDeg) << "a fast cutter has a wider dead band";
    EXPECT_FLOAT_EQ(pCutter->GetRudderFullAngle(), 15.0f * kDeg);
}

TEST_F(SteeringLawTest, ForcedTurnSideTakesLargeTurnsToOneSide)
{
    struct Case {
        int32_t eSide;
        bool bFrom90;
        float fErrorDeg;
        float fRudder;
    };
    // Side 1 turns large errors of either sign to -1, side 2 to +1, and side 0 forces nothing. At
    // 100 degrees the short way still wins unless bFrom90 is set; at 150 the side is forced
    // without it.
    const Case cases[] = {
        {1, false, 150.0f, -1.0f}, {1, false, -150.0f, -1.0f}, {2, false, -150.0f, 1.0f}, {2, false, 150.0f, 1.0f},
        {1, false, 100.0f, 1.0f},  {1, true, 100.0f, -1.0f},   {0, false, 150.0f, 1.0f},
    };
    auto pControl = MakeControl();
    for (const Case& c : cases) {
        pControl->SetForcedTurnSide(c.eSide, c.bFrom90);
        // The move type is set for each case because the forced side applies to normal movement
        // only.
        pControl->m_eMoveType = NAI::CNavalBaseControl::kMoveNormal;
        EXPECT_FLOAT_EQ(pControl->GetRudderCommand(c.fErrorDeg * kDeg), c.fRudder) << c.eSide << " " << c.fErrorDeg;
    }
    // On the normal move type these settings would give -1 at 150 degrees, so the +1 below shows
    // that the forcing is off.
    pControl->SetForcedTurnSide(1, true);
    pControl->m_eMoveType = NAI::CNavalBaseControl::kMoveAstern;
    EXPECT_FLOAT_EQ(pControl->GetRudderCommand(150.0f * kDeg), 1.0f) << "only the normal move type is forced";
}

TEST_F(SteeringLawTest, EnginePowersFeedForwardCorrectAndSplitForSharpTurns)
{
    VesselSpec slow;
    slow.fMaxSpeed = 20.0f;
    VesselSpec fast;
    fast.fMaxSpeed = 30.0f;
    auto pSlow = MakeControl(slow);
    auto pFast = MakeControl(fast);
    // At the wanted speed there is nothing to correct, and the power is the share of the maximum
    // speed: 10 / 20.
    const float2 cruise = pSlow->ComputeEnginePowers(10.0f, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(cruise.x, 0.5f);
    EXPECT_FLOAT_EQ(cruise.y, 0.5f);
    // The share is 15 / 30 = 0.5, and the missing 5 of speed add 5 / 6. The sum of about 1.33 is
    // returned unclamped, so a caller must not take it as a valid power.
    const float2 speedUp = pFast->ComputeEnginePowers(10.0f, 15.0f, 0.0f);
    EXPECT_NEAR(speedUp.x, 5.0f / 6.0f + 0.5f, 1e-5f);
    pFast->SetEnginePowers(speedUp.x, speedUp.y);
    pFast->ApplyToVessel();
    EXPECT_FLOAT_EQ(pFast->GetPowerEngineLeft(), 1.0f) << "clamped at the hand-over";

    // 0.5 radians is about 28.6 degrees, enough to split: the left engine runs full and the right
    // one stops. The 0.3 used below is about 17.2 degrees and leaves both at 0.5.
    const float2 turn = pSlow->ComputeEnginePowers(10.0f, 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(turn.x, 1.0f);
    EXPECT_FLOAT_EQ(turn.y, 0.0f);
    EXPECT_FLOAT_EQ(pSlow->ComputeEnginePowers(10.0f, 10.0f, 0.3f).x, 0.5f) << "below 18 degrees no split";
    pSlow->m_eMoveType = NAI::CNavalBaseControl::kMoveAstern;
    const float2 astern = pSlow->ComputeEnginePowers(10.0f, 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(astern.x, astern.y) << "going astern the powers stay equal";

    VesselSpec dead;
    dead.fMaxSpeed = 0.0f;
    // A maximum speed of zero cannot serve as a divisor; the result has to be plain zero, not
    // infinite or undefined.
    const float2 none = MakeControl(dead)->ComputeEnginePowers(0.0f, 10.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST_F(SteeringLawTest, SpeedTowardAPoint)
{
    VesselSpec slow;
    slow.fMaxSpeed = 10.0f;
    slow.fStopDistance = 40.0f;
    auto pControl = MakeControl(slow);
    // The false argument starts a new route, so this point is its only and last node, the one the
    // ship must slow down for.
    pControl->MoveToPoint(float3(500.0f, 0.0f, 0.0f), false, 20.0f, 0.0f);
    pControl->m_fCurrMaximumSpeed = 10.0f;
    // The expected value equals 10 * (30 / 50) squared. At 19 and 5 the speed is already zero, so
    // the ship is not left creeping up to the point.
    EXPECT_NEAR(pControl->GetSpeedToNode(30.0f, 0.0f), 3.6f, 1e-5f) << "the last node, inside the stop distance 50";
    EXPECT_FLOAT_EQ(pControl->GetSpeedToNode(19.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(pControl->GetSpeedToNode(5.0f, 0.0f), 0.0f);
    // With another node behind it the first is no longer the last, and the same distance of 30 no
    // longer slows the ship.
    pControl->AddWayNode(float3(900.0f, 0.0f, 0.0f), float3(), 20.0f, 0.0f);
    // The 100 is far above this ship's maximum of 10: the function does not cap its answer, so the
    // limit has to come from elsewhere.
    EXPECT_FLOAT_EQ(pControl->GetSpeedToNode(30.0f, 0.0f), 100.0f) << "no time given: as fast as allowed";
    // A distance of 300 in a time of 60 asks for 5.
    EXPECT_FLOAT_EQ(pControl->GetSpeedToNode(300.0f, 60.0f), 5.0f) << "to arrive on time";

    struct Case {
        const char* pszType;
        float fExpected;
    };
    for (const Case& c : {Case{"Transport", 7.0f}, Case{"Trawler", 100.0f}, Case{"TorpedoBoat", 100.0f}}) {
        VesselSpec spec;
        spec.pszType = c.pszType;
        auto pShip = MakeControl(spec);
        // The flag is set by hand, so no land has to be near. Of these three kinds only the
        // transport slows down for it.
        pShip->m_bLandDanger = true;
        EXPECT_FLOAT_EQ(pShip->GetSpeedToNode(500.0f, 0.0f), c.fExpected) << c.pszType << " near land";
    }
}

TEST_F(SteeringLawTest, TurnSpeedAndEngineTurns)
{
    auto pDestroyer = MakeControl();
    EXPECT_NEAR(pDestroyer->GetTurnSpeed(9.0f * kDeg), 2.0f * 20.0f * 1.4f, 1e-3f);
    // 3 radians is about 172 degrees and gives the same value as 90.
    EXPECT_NEAR(pDestroyer->GetTurnSpeed(3.0f), pDestroyer->GetTurnSpeed(std::numbers::pi_v<float> / 2.0f), 1e-3f)
        << "capped at a right angle";
    EXPECT_TRUE(pDestroyer->CanSteerByEngines());
    // The low speed limit brings the ship into the range where turning by engines is considered.
    pDestroyer->m_fCurrMaximumSpeed = 2.0f;
    EXPECT_TRUE(pDestroyer->NeedEngineTurn(30.0f * kDeg, 1000.0f)) << "slow and a large turn";
    // This call and the next differ only in the last argument: 5 asks for an engine turn, 1000
    // leaves the same angle to the rudder.
    EXPECT_TRUE(pDestroyer->NeedEngineTurn(-30.0f * kDeg, 5.0f)) << "the turn takes longer than the speed allows";
    EXPECT_FALSE(pDestroyer->NeedEngineTurn(-30.0f * kDeg, 1000.0f));
    // Zigzagging is started last because it switches engine steering off for this control.
    pDestroyer->StartSnake();
    EXPECT_FALSE(pDestroyer->CanSteerByEngines()) << "not while zigzagging";

    VesselSpec single;
    single.nEngines = 1;
    auto pSingle = MakeControl(single);
    EXPECT_FALSE(pSingle->CanSteerByEngines());
    // A right angle with no distance left would call for an engine turn, but with one engine there
    // is no second one to work against it.
    EXPECT_FALSE(pSingle->NeedEngineTurn(90.0f * kDeg, 0.0f));
}

TEST_F(SteeringLawTest, StepsOnAShipAtRest)
{
    auto pControl = MakeControl();
    CNavalObject& ship = *pControl->GetOwner();
    ship.SetPosition(float3(0.0f, 0.0f, 0.0f));

    // A node 0.005 away is done at once.
    NAI::WayNode here;
    here.m_vPosition = float3(0.005f, 0.0f, 0.0f);
    here.m_vDirection = float3(1.0f, 0.0f, 0.0f);
    // True means the node is done. The direction stored with the node then becomes the one the
    // ship waits in.
    EXPECT_TRUE(pControl->SteerToNode(here));
    EXPECT_FLOAT_EQ(pControl->GetWaitingDir().x, 1.0f);

    // At rest with no route: engines off, the rudder kept.
    pControl->SetRuddersAngle(0.4f);
    // Rudder and powers are given non-zero values first; otherwise a step that did nothing would
    // pass as well.
    pControl->SetEnginePowers(0.7f, 0.7f);
    pControl->FollowWayNodes(0.3f);
    EXPECT_EQ(pControl->GetPowerEngineLeft(), 0.0f);
    EXPECT_EQ(pControl->GetPowerEngineRight(), 0.0f);
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), 0.4f);

    // A far node dead ahead: ahead at speed, rudder amidships, not done.
    NAI::WayNode ahead;
    // The node is placed along the ship's own direction, so the heading error is zero whatever way
    // the ship was created facing. The rudder left at 0.4 above must therefore return to zero.
    ahead.m_vPosition = ship.GetPosition() + ship.GetDirection() * 1000.0f;
    EXPECT_FALSE(pControl->SteerToNode(ahead));
    EXPECT_GT(pControl->GetPowerEngineLeft(), 0.9f);
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), 0.0f);
    EXPECT_FLOAT_EQ(pControl->GetResultTargetSpeed(), 20.0f);
}

TEST_F(SteeringLawTest, TheSnakeSwingsToTheOtherSideOnceTurned)
{
    auto pControl = MakeControl();
    CNavalObject& ship = *pControl->GetOwner();
    pControl->StartSnake();
    NAI::WayNode ahead;
    ahead.m_vPosition = ship.GetPosition() + ship.GetDirection() * 1000.0f;
    pControl->AddWayNode(ahead.m_vPosition, float3(), 20.0f, 0.0f);
    pControl->AddWayNode(ahead.m_vPosition * 2.0f, float3(), 20.0f, 0.0f);
    EXPECT_FALSE(pControl->SteerToNode(ahead));
    EXPECT_EQ(pControl->GetMoveType(), NAI::CNavalBaseControl::kMoveSnake);
    // The zigzag steers for a heading beside the course, so a node dead ahead still gives an error
    // of 45 degrees, well past the full-rudder angle of 12.
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), 1.0f) << "45 degrees off the course";
    EXPECT_FLOAT_EQ(pControl->m_fSnakePhase, 1.0f);
    // Turned onto the swing's heading: the phase flips.
    const float3 d = ship.GetDirection();
    // 40 of the 45 degrees are turned, leaving 5. The phase flips already at that remainder,
    // without waiting for an exact heading.
    const float fTurn = 40.0f * kDeg;
    ship.SetDirection(float3(d.x * std::cos(fTurn) - d.z * std::sin(fTurn), 0.0f, d.x * std::sin(fTurn) + d.z * std::cos(fTurn)));
    pControl->SteerToNode(ahead);
    EXPECT_FLOAT_EQ(pControl->m_fSnakePhase, -1.0f);
    pControl->StopSnake();
    // One more step is run after the stop before the move type is read.
    pControl->SteerToNode(ahead);
    EXPECT_EQ(pControl->GetMoveType(), NAI::CNavalBaseControl::kMoveNormal);
}

TEST_F(SteeringLawTest, FollowingARouteAllocatesNothing)
{
    auto pControl = MakeControl();
    const float3 p = pControl->GetOwner()->GetPosition();
    pControl->MoveToPoint(float3(p.x + 3000.0f, 0.0f, p.z), false, 20.0f, 0.0f);
    // The true argument appends, so the route has the two nodes counted at the end.
    pControl->MoveToPoint(float3(p.x + 3000.0f, 0.0f, p.z + 3000.0f), true, 20.0f, 0.0f);
    // The game's physics world stands before any ship steers; the land
    // probes would make it on first use.
    PhysicsAPI::Instance().Init();
    // The window opens only after the control, the route and the physics world exist, so their own
    // allocations are not counted.
    testsupport::AllocationWindow window;
    // Forty steps of 0.3 make 12 seconds. At a speed of 20 that is at most 240 of the 3000 to the
    // first node, so the route cannot be used up.
    for (int i = 0; i < 40; ++i) {
        pControl->Update(0.3f);
        pControl->FollowWayNodes(0.3f);
        pControl->ApplyToVessel();
    }
    // The count is taken before anything is reported, since printing and the test macros may
    // allocate themselves.
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0) << "course checks and trims included";
    EXPECT_EQ(pControl->GetWayNodes().GetSize(), 2u);
    PhysicsAPI::DestroyInstance();
}

} // namespace
