// The route maneuvers traced step by step: the destination route far and
// near, the point route started close, the pursuit's switch to straight
// flight, the waypoint patrol and the random patrol legs, and the tangents
// of the two-circle route.
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIRoute.h"
#include "world/CAbstractInteractiveObject.h"

#include <cmath>
#include <sstream>

namespace airtest {

using AirplaneAI::SManeuver;

// Drives the route maneuvers with short, round distances so that each phase change can be provoked
// by placing the aircraft. Most tests run only the AI step and leave the flight controller
// unintegrated, so position changes come from the test alone. A trace lists, per step, which
// maneuver is on top and which phase the route is in.
class AirplaneRouteTest : public AirplaneAIFixture {
protected:
    AirplaneRouteTest()
    {
        SPlaneCharacteristics& c = ai.OwnCharacteristics();
        // This length decides between the near and far forms of the route: a destination 100 m
        // ahead counts as near, one 3000 m ahead does not.
        c.m_fGoToFinishLineLength = 200.0f;
        c.m_fSetCourseDirPrecision = 0.05f;
        c.m_fSetCoursePerpendicularPrecision = 20.0f;
        c.m_fSetCourseDestinationPosCorrection = 50.0f;
        ai.Manual().m_fDefHeightPrecision = 10.0f;
    }

    // One AI step, then "top:phase" of the route on the stack.
    template <class T>
    std::string StepTrace(const T& route)
    {
        // Only the AI is stepped, so the aircraft stays exactly where the test put it.
        ai.Step(kAIStep);
        const SManeuver* pTop = ai.GetCurrentManeuver();
        // An empty stack is written as -1, and a finished route also has phase -1, so "-1:-1"
        // means done and removed.
        return std::to_string(pTop ? pTop->m_nId : -1) + ":" + std::to_string(route.m_nPhase);
    }
    // Steps, each after its placement (none where the optional is empty).
    template <class T>
    std::vector<std::string> Trace(const T& route, const std::vector<std::pair<bool, float4x3>>& places)
    {
        std::vector<std::string> out;
        for (const auto& [bPlace, mx] : places) {
            // A false flag leaves the aircraft where the previous entry put it. Otherwise
            // transform, speed and local motion are set in the same order as in Place.
            if (bPlace) {
                ai.Flight().SetTransform(mx);
                ai.Flight().SetSpeed(ai.Manual().m_fSpeed);
                ai.Flight().ReadLocalMotion();
            }
            out.push_back(StepTrace(route));
        }
        return out;
    }
    // The identity matrix is only a filler; Trace does not read it when the flag is false.
    static std::pair<bool, float4x3> Stay() { return {false, float4x3::Identity()}; }
    static std::pair<bool, float4x3> At(const float3& p, float fYaw = 0.0f)
    {
        return {true, MatrixFromAngles(fYaw, 0.0f, 0.0f, p)};
    }
    template <class T>
    T& Pooled(int32_t nId)
    {
        // T has to be the type registered under nId, since the result of the cast is dereferenced
        // unchecked. The AI keeps the object, so the reference stays usable after ClearManeuvers
        // and when the maneuver is pushed again.
        return *dynamic_cast<T*>(ai.FindManeuver(nId));
    }
};

// Used as a yaw, this turns the aircraft from +z to face -z.
constexpr float kHalfTurnAngle = 3.14159265f;

TEST_F(AirplaneRouteTest, AFarDestinationClimbsTurnsJoinsTheCourseAndFliesPastIt)
{
    ai.GoTo(true, {0.0f, 260.0f, 3000.0f}, {0.0f, 0.0f, 1.0f});
    const auto& go = Pooled<AirplaneAI::SGoTo>(SManeuver::GO_TO);
    EXPECT_EQ(go.m_bNear, 0);
    EXPECT_EQ(go.m_bLoop, 0);
    EXPECT_FLOAT_EQ(go.m_vcArrival.y, 260.0f) << "the arrival takes the destination's height";
    // The route itself is 11, its climb 1, its turns 0 and its course 5. The phase already names
    // the next stage while a pushed maneuver runs: "1:2" is the climb on top with the route
    // waiting in phase 2, and "11:2" is the step in which the climb ends.
    const std::vector<std::string> expected = {
        "1:2",                                              // the climb to the destination's height
        "11:2", "0:3", "11:3", "0:6", "11:6", "5:1", "11:1", // turn to it, turn to the heading, course
        "11:5", "11:5",                                     // level flight toward it
        "11:-1", "-1:-1",                                   // past it: done
    };
    // The last placements bracket the destination at z = 3000: at 2999 the route flies on, at 3001
    // it finishes, and one more step takes it off the stack.
    const auto trace = Trace(go, {Stay(), At({0, 260, 100}), Stay(), Stay(), Stay(), Stay(), Stay(), Stay(),
                                  Stay(), At({0, 260, 2999}), At({0, 260, 3001}), Stay()});
    EXPECT_EQ(trace, expected);
    // Equality, not a mask: the turns and the course that the route pushes for itself raise no
    // signals of their own.
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_GO_TO | CAirplaneAI::SIGNAL_LIFT));
}

TEST_F(AirplaneRouteTest, ANearDestinationFliesTheReverseCourseBeyondItFirst)
{
    ai.GoTo(true, {0.0f, 200.0f, 100.0f}, {0.0f, 0.0f, 1.0f});
    const auto& go = Pooled<AirplaneAI::SGoTo>(SManeuver::GO_TO);
    EXPECT_EQ(go.m_bNear, 1) << "closer than the finish length along the heading";
    // There is no climb at the start, because the aircraft is already at the destination's height
    // of 200.
    const std::vector<std::string> expected = {
        "11:6", "5:4",           // the reverse course
        "11:4", "11:4", "11:7", // out until the finish length beyond it
        "5:1", "11:1", "11:5",   // back onto the course
        "11:5", "11:-1", "-1:-1",
    };
    // The outbound part ends by distance from the destination at z = 100. At z = -80 the aircraft
    // is 180 m away, short of the 200 m finish length, and stays in phase 4; at z = -150 it is 250
    // m away and moves to phase 7.
    const auto trace = Trace(go, {Stay(), Stay(), At({0, 200, 50}, kHalfTurnAngle), At({0, 200, -80}, kHalfTurnAngle),
                                  At({0, 200, -150}, kHalfTurnAngle), Stay(), At({0, 200, -100}), Stay(), Stay(),
                                  At({0, 200, 101}), Stay()});
    EXPECT_EQ(trace, expected);
    const auto& course = Pooled<AirplaneAI::SSetCourse>(SManeuver::SET_COURSE);
    // The same pooled course maneuver served the reverse course first, so +z here shows that it
    // was set again for the final run.
    EXPECT_NEAR(course.m_vcDirection.z, 1.0f, 1e-6f);
}

TEST_F(AirplaneRouteTest, ThePointRouteStartedCloseFliesStraightAwayThenTurnsIn)
{
    ai.GoToPoint({0.0f, 300.0f}, 50.0f, 0.0f, 0.0f, 0.0f, 500.0f, 0.0f, true);
    const auto& go = Pooled<AirplaneAI::SGoTo2>(SManeuver::GO_TO_2);
    // This is the middle of the 100 to 300 m band, not the manual's cruise height of 220.
    EXPECT_FLOAT_EQ(go.m_fWorkingHeight, 200.0f);
    EXPECT_FLOAT_EQ(go.m_fRadiusSq, 2500.0f);
    const std::vector<std::string> expected = {
        "1:1", "13:1",           // the climb to the working height, already there
        "13:1", "13:1", "13:2", // straight on while closer than 500
        "1:2",                  // below the band: a climb
        "13:2", "13:-1", "-1:-1",
    };
    // Distances to the point at z = 300 drive the phases: 300 and 450 m keep it flying straight,
    // 550 m exceeds the 500 m limit and starts the turn in. At a height of 50 it interrupts phase
    // 2 for a climb and then resumes the same phase. At z = 280 it is 20 m away, inside the radius
    // of 50.
    const auto trace = Trace(go, {Stay(), Stay(), At({0, 200, 0}), At({0, 200, -150}), At({0, 200, -250}),
                                  At({0, 50, -200}), At({0, 200, -100}), At({0, 200, 280}), Stay()});
    EXPECT_EQ(trace, expected);
    // Masked, because the climbs on the way may leave their own signal in the same word.
    EXPECT_NE(ai.TakeSignals() & CAirplaneAI::SIGNAL_GO_TO, 0u);
}

TEST_F(AirplaneRouteTest, ThePursuitOfAPointFliesStraightOnlyWhenAlignedAndTurnsTowardIt)
{
    auto& leg = Pooled<AirplaneAI::SGoToTarget>(SManeuver::GO_TO_TARGET);
    struct Case {
        FLIGHT_MODE eBefore;
        float fOffAngle;
        FLIGHT_MODE eAfter;
    };
    // Two thresholds keep the mode from flickering: an offset of 0.02 is too large to enter
    // straight flight but small enough to stay in it, while 0.05 leaves it on either side. In the
    // last case the point is almost directly behind, where the sine is only 0.001, so a check on
    // the sine alone would take it for aligned.
    const Case cases[] = {
        {FM_STRAIGHT, 0.005f, FM_STRAIGHT_DAMPED}, {FM_STRAIGHT, 0.02f, FM_LEVEL_TURN_TO},
        {FM_STRAIGHT_DAMPED, 0.02f, FM_STRAIGHT_DAMPED}, {FM_STRAIGHT_DAMPED, 0.05f, FM_LEVEL_TURN_TO},
        {FM_STRAIGHT_DAMPED, -0.05f, FM_LEVEL_TURN_TO}, {FM_STRAIGHT, kHalfTurnAngle - 0.001f, FM_LEVEL_TURN_TO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fOffAngle);
        ai.ClearManeuvers();
        Place({0.0f, 200.0f, 0.0f});
        // The point is 5000 m away, far outside the arrival distance, and its height of 40 lies
        // under the band's floor of 100.
        leg.m_vcFixedPoint = {5000.0f * std::sin(c.fOffAngle), 40.0f, 5000.0f * std::cos(c.fOffAngle)};
        leg.m_fArrivalDistance = 100.0f;
        ai.PushManeuver(&leg);
        EXPECT_EQ(leg.m_nPhase, AirplaneAI::SGoToTarget::PH_AIMING);
        if (c.eBefore == FM_STRAIGHT_DAMPED)
            ai.Flight().FlyStraightDamped();
        ai.Step(kAIStep);
        EXPECT_EQ(ai.Flight().m_eMode, c.eAfter);
        EXPECT_FLOAT_EQ(ai.Flight().m_fTargetHeight, 100.0f) << "a point under the band is flown over";
        if (c.eAfter == FM_LEVEL_TURN_TO) {
            // The aircraft sits at x = 0, so the sign of the centre's x is the side of the turn.
            EXPECT_EQ(Sign(ai.Flight().m_vcTarget.x), Sign(c.fOffAngle)) << "the turn centre on the point's side";
        }
    }
    std::ostringstream text;
    // The 0 does not select the phase: the same call prints PH_APPROACH in the next test, where
    // the leg is in that phase.
    leg.DescribePhase(0, text);
    EXPECT_EQ(text.str(), " (PH_AIMING)");
    // Within the arrival distance it is done.
    Place({leg.m_vcFixedPoint.x, 200.0f, leg.m_vcFixedPoint.z + 10.0f});
    // Arrival is judged horizontally. The aircraft is 10 m away on the ground but 160 m above the
    // point, which would exceed the arrival distance of 100 if height counted.
    ai.Step(kAIStep);
    EXPECT_EQ(leg.m_nPhase, -1);
    EXPECT_NE(ai.TakeSignals() & CAirplaneAI::SIGNAL_GO_TO, 0u);
}

TEST_F(AirplaneRouteTest, ThePursuitApproachesAheadOfItsTargetAndEndsWhenTheTargetIsGone)
{
    auto* pTarget = new CAbstractInteractiveObject();
    pTarget->SetPosition({0.0f, 0.0f, 3000.0f});
    ai.ClearManeuvers();
    ai.GoToTarget(pTarget, 300.0f);
    const auto& leg = Pooled<AirplaneAI::SGoToTarget>(SManeuver::GO_TO_TARGET);
    EXPECT_EQ(leg.m_nPhase, AirplaneAI::SGoToTarget::PH_APPROACH);
    std::ostringstream text;
    leg.DescribePhase(0, text);
    EXPECT_EQ(text.str(), " (PH_APPROACH)");
    ai.Step(kAIStep);
    // A step taken far from the approach point does not advance the phase.
    EXPECT_EQ(leg.m_nPhase, AirplaneAI::SGoToTarget::PH_APPROACH);
    // At the point six turn radii ahead of it: aiming.
    const float3 vcAhead = pTarget->GetPosition() + pTarget->GetDirection() * (6.0f * ai.Flight().m_fTurnRadius);
    Place({vcAhead.x, 200.0f, vcAhead.z});
    ai.Step(kAIStep);
    EXPECT_EQ(leg.m_nPhase, AirplaneAI::SGoToTarget::PH_AIMING);
    // Reaching the approach point is an inner step and raises no signal; only the end of the leg
    // does.
    EXPECT_EQ(ai.TakeSignals(), 0u);
    // The test gives up its reference here and must not use pTarget again. The leg has to notice
    // the loss by itself at the next step.
    pTarget->Release();
    ai.Step(kAIStep);
    EXPECT_EQ(leg.m_nPhase, -1);
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_GO_TO));
    EXPECT_TRUE(IsValidFloat3(ai.Flight().m_vcPosition));
}

TEST_F(AirplaneRouteTest, TheWaypointPatrolVisitsItsPointsInOrderThenPatrolsWhereItEnded)
{
    auto& patrol = Pooled<AirplaneAI::SPatrolPoints>(SManeuver::PATROL_POINTS);
    const float3 points[] = {{0.0f, 200.0f, 2000.0f}, {2000.0f, 250.0f, 2000.0f}, {2000.0f, 200.0f, 0.0f}};
    ai.ClearManeuvers();
    ai.PushManeuver(&patrol);
    for (const float3& p : points)
        patrol.AddWaypoint(p);
    EXPECT_EQ(ai.m_bAltitudeGuard, 1);
    const auto& leg = Pooled<AirplaneAI::SGoToTarget>(SManeuver::GO_TO_TARGET);
    std::vector<float3> visited;
    int nSignals = 0;
    for (const float3& p : points) {
        // Each waypoint takes two AI steps: this one pushes the leg, and the one after the
        // placement 10 m from the point ends it.
        ai.Step(kAIStep);
        ASSERT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::PATROL_POINTS, SManeuver::GO_TO_TARGET}));
        visited.push_back(leg.m_vcFixedPoint);
        EXPECT_FLOAT_EQ(leg.m_fArrivalDistance, ai.Flight().m_fTurnRadius);
        Place(p + float3{10.0f, 0.0f, 0.0f});
        ai.Step(kAIStep);
        // The signals are bits, not counts, so they are taken after each arrival; three arrivals
        // collected together would show as one.
        nSignals += (ai.TakeSignals() & CAirplaneAI::SIGNAL_GO_TO) != 0;
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(LengthSq(visited[i] - points[i]), 0.0f) << i;
    EXPECT_EQ(nSignals, 3);
    ai.Step(kAIStep);
    ASSERT_EQ(StackIds(), std::vector<int32_t>{SManeuver::PATROL});
    const auto& around = Pooled<AirplaneAI::SPatrol>(SManeuver::PATROL);
    // The centre is the place where the aircraft ended, 10 m beside the last waypoint, and not the
    // waypoint itself.
    EXPECT_EQ(LengthSq(around.m_vcCentre - (points[2] + float3{10.0f, 0.0f, 0.0f})), 0.0f);
    // Its legs: up to 500 m from the centre, arriving outward.
    const auto& go = Pooled<AirplaneAI::SGoTo>(SManeuver::GO_TO);
    // The legs are random, so several are drawn; the patrol is pushed afresh each time to make it
    // choose a new one.
    for (int i = 0; i < 5; ++i) {
        ai.ClearManeuvers();
        ai.PushManeuver(ai.FindManeuver(SManeuver::PATROL));
        ai.Step(kAIStep);
        ASSERT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::PATROL, SManeuver::GO_TO}));
        const float3 vcOffset = go.m_vcDestination - around.m_vcCentre;
        EXPECT_LE(Length(vcOffset), 500.0f);
        // The arrival's y holds a height and not part of the direction, so it is zeroed before the
        // comparison.
        EXPECT_GE(Dot(float3{go.m_vcArrival.x, 0.0f, go.m_vcArrival.z}, vcOffset), 0.0f);
    }
    // Around a point on the sea the legs keep above the manual's floor.
    ai.Patrol({0.0f, 4.0f, 0.0f});
    ai.Step(kAIStep);
    // The centre is at a height of 4, but the leg's destination is raised to 100.
    EXPECT_FLOAT_EQ(go.m_vcDestination.y, ai.Manual().m_fMinHeight);
}

TEST_F(AirplaneRouteTest, ALoopedPatrolWithoutPointsPatrolsInPlaceAndALoopStartsOver)
{
    auto& patrol = Pooled<AirplaneAI::SPatrolPoints>(SManeuver::PATROL_POINTS);
    ai.ClearManeuvers();
    ai.PushManeuver(&patrol);
    patrol.m_bLoop = 1;
    // With nothing to loop over, a single step is enough to give way to the patrol in place.
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::PATROL});
    // One point, looped: after it, the same point again.
    ai.ClearManeuvers();
    ai.PushManeuver(&patrol);
    patrol.m_bLoop = 1;
    patrol.AddWaypoint({500.0f, 200.0f, 500.0f});
    for (int i = 0; i < 2; ++i) {
        ai.Step(kAIStep);
        ASSERT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::PATROL_POINTS, SManeuver::GO_TO_TARGET}));
        Place({500.0f, 200.0f, 500.0f});
        ai.Step(kAIStep);
        // Moves the aircraft about 707 m from the point again, so that the next leg does not begin
        // at its own goal.
        Place({0.0f, 200.0f, 0.0f});
    }
    // The index wrapped to the only point and advanced once more; without the wrap there would be
    // no second leg.
    EXPECT_EQ(patrol.m_nNext, 1);
}

// The tangent from circle to circle for every pair of turn sides, apart and
// overlapping: on both circles, square to both radii, turning each way the
// side says, and never without a number.
TEST_F(AirplaneRouteTest, TheTwoCircleRouteFindsItsTangentForEverySideAndCloseCircles)
{
    const float r = 200.0f;
    const float fDistances[] = {1000.0f, 500.0f, 300.0f, 0.0f};
    const float fSides[][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    // A source away from the origin exposes a result that forgets to add the circle's centre.
    const float2 vcSource{100.0f, -50.0f};
    for (float fDistance : fDistances)
        for (const auto& s : fSides) {
            SCOPED_TRACE(std::to_string(fDistance) + " " + std::to_string(s[0]) + " " + std::to_string(s[1]));
            // {0.6, 0.8} has length 1, so the centres lie exactly fDistance apart, on a slant that
            // would expose swapped axes.
            const float2 vcTarget = vcSource + float2{0.6f, 0.8f} * fDistance;
            float2 vcExit, vcEntry;
            AirplaneAI::SGoToLanding::TangentPoints(vcSource, vcTarget, r, s[0], s[1], vcExit, vcEntry);
            // Checked for all sixteen combinations, before the ones without a usable tangent are
            // skipped.
            ASSERT_TRUE(std::isfinite(vcExit.x) && std::isfinite(vcExit.y) && std::isfinite(vcEntry.x) &&
                        std::isfinite(vcEntry.y));
            const bool bCrossing = s[0] != s[1];
            // Circles turning opposite ways have a crossing tangent only when their centres are at
            // least 2r = 400 m apart, so at 300 m only the equal sides are checked further. At 0 m
            // the centres coincide and no direction is defined.
            if (fDistance == 0.0f || (bCrossing && fDistance < 2.0f * r))
                continue;
            const float2 rExit = vcExit - vcSource;
            const float2 rEntry = vcEntry - vcTarget;
            const float2 d = vcEntry - vcExit;
            EXPECT_NEAR(Length(rExit), r, 0.05f);
            EXPECT_NEAR(Length(rEntry), r, 0.05f);
            EXPECT_NEAR(Dot(rExit, Normalize(d)), 0.0f, 0.05f);
            EXPECT_NEAR(Dot(rEntry, Normalize(d)), 0.0f, 0.05f);
            // The turn's sense on each circle: the radius crossed with the way out.
            EXPECT_EQ(Sign(rExit.y * d.x - rExit.x * d.y), s[0]);
            // Side 1 has the centre to the right of the path. With a radius of (-200, 0) and a way
            // out along (0, 1) the product is 0 + 200, which is positive.
            EXPECT_EQ(Sign(rEntry.y * d.x - rEntry.x * d.y), s[1]);
        }
    // A route planned from the aircraft: the target circle beside the
    // destination, the lead-out ending where the circles stand apart.
    auto& landing = Pooled<AirplaneAI::SGoToLanding>(SManeuver::GO_TO_LANDING);
    landing.Set({0.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 1.0f});
    ai.ClearManeuvers();
    ai.PushManeuver(&landing);
    const float R = ai.Flight().m_fTurnRadius;
    landing.Plan(1.0f, -1.0f);
    // Side -1 puts the circle to the left of the +z arrival heading, so its centre is one radius
    // toward -x from the destination.
    EXPECT_NEAR(landing.m_vcTargetCentre.x, -R, 1e-3f);
    // The sides differ, so the tangent between the circles exists only if the centres are at least
    // 2R apart.
    EXPECT_GT(Length(landing.m_vcTargetCentre - landing.m_vcSourceCentre), 2.0f * R - 1e-3f);
    EXPECT_LE(landing.m_vcLeadOutEnd.y, 4.0f * R + 1e-3f);
    std::ostringstream text;
    landing.DescribePhase(0, text);
    EXPECT_EQ(text.str(), " (PH_MOVE_TO_SOURCE_CIRCLE)");
}

} // namespace airtest

namespace airtest {

// The two-circle route flown by the controller's paths for every pair of
// turn sides: out along the lead, round the first circle, along the
// tangent, round the second, and done past the destination on its heading.
TEST_F(AirplaneRouteTest, TheTwoCircleRouteIsFlownPhaseByPhaseOntoItsHeading)
{
    auto& landing = Pooled<AirplaneAI::SGoToLanding>(SManeuver::GO_TO_LANDING);
    const float fSides[][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& s : fSides) {
        SCOPED_TRACE(std::to_string(s[0]) + " " + std::to_string(s[1]));
        ai.ClearManeuvers();
        Place({0.0f, 200.0f, 0.0f});
        // Returns the controller to free flight, since the previous pair of sides left it on that
        // route's last path.
        ai.Flight().StartFreeFlight();
        // The arrival heading is opposite to the initial one, so the aircraft has to turn round on
        // the way.
        landing.Set({1500.0f, 200.0f, 2500.0f}, {0.0f, 0.0f, -1.0f});
        ai.PushManeuver(&landing);
        // Planned again after the push with the sides of this case, so all four pairs are flown
        // whichever would suit the destination best.
        landing.Plan(s[0], s[1]);
        std::vector<int32_t> phases{landing.m_nPhase};
        // At 60 steps a second this allows 300 s of flight; a route that never ends fails the
        // phase check instead of hanging the test.
        for (int i = 0; i < 60 * 300 && ai.GetStackSize() > 0; ++i) {
            ai.Step(kAIStep);
            // Here the controller really integrates: the AI step sets its commands first, then the
            // aircraft moves by them for the same step.
            ai.Flight().Step(kAIStep);
            // Only changes are recorded, so the list is the order of phases and not their
            // duration.
            if (landing.m_nPhase != phases.back())
                phases.push_back(landing.m_nPhase);
        }
        EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3, -1}));
        EXPECT_EQ(ai.TakeSignals() & CAirplaneAI::SIGNAL_GO_TO, uint32_t(CAirplaneAI::SIGNAL_GO_TO));
        // A dot product above 0.9 means within about 26 degrees of the arrival heading.
        EXPECT_GT(Dot(ai.Flight().m_vcForward, float3{0.0f, 0.0f, -1.0f}), 0.9f) << "on the arrival heading";
        const float3 p = ai.Flight().m_vcPosition;
        EXPECT_LT(std::hypot(p.x - 1500.0f, p.z - 2500.0f), ai.Flight().m_fTurnRadius) << "near the destination";
    }
}

} // namespace airtest
