// A person's mover on its own: the motion commands, walks straight and
// along curves, turns, flights, the push-aside offset and the upright lean
// on a heeled deck.
#include "MoverStandIn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace crewtest {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

// Holds one person and one mover for a test. The tests that loop over cases build a local
// HUMAN_MOVER bound to the same m_person instead, so modes, targets and arrival flags start fresh
// each round while the person's matrices carry over from the case before.
class HumanMoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CurrentFrame() hands out shared state by reference, so its values are kept here and put
        // back in TearDown. Without that, the times 9 and 10 would stay behind for whatever test
        // runs next in the process.
        m_saved = CurrentFrame();
        CurrentFrame().fPrevGameTime = 9.0f;
        CurrentFrame().fGameTime = 10.0f;
        m_mover.m_pHuman = &m_person;
    }
    void TearDown() override { CurrentFrame() = m_saved; }

    void Frame(float dt) { MoverFrame(m_person, m_mover, dt); }
    // Frames until the mover arrives; the count, or -1 when it did not.
    int FramesToArrive(float dt, int nMost)
    {
        for (int i = 1; i <= nMost; ++i) {
            Frame(dt);
            if (m_mover.m_bArrived)
                return i;
        }
        return -1;
    }
    // Angle in radians from +z towards +x: 0 along +z, a quarter turn along +x. The result jumps
    // between pi and -pi at -z, so a difference of two headings has to be folded before it is used
    // as a gap.
    static float Heading(const float3& v) { return std::atan2(v.x, v.z); }

    FrameValues m_saved;
    MoverStandIn m_person;
    HUMAN_MOVER m_mover;
};

// The curve a walk follows: cubic Hermite over (x, z).
float2 Hermite(const float2& p0, const float2& p1, const float2& t0, const float2& t1, float t)
{
    // Coefficients of the cubic and square terms. At t = 1 the terms add up to p1 and the slope 3a
    // + 2b + t0 comes to t1; at t = 0 they leave p0 and t0. The y of each float2 carries the
    // world's z.
    const float2 a = t1 + t0 + p0 * 2.0f - p1 * 2.0f;
    const float2 b = p0 * -3.0f + p1 * 3.0f - t0 * 2.0f - t1;
    return a * (t * t * t) + b * (t * t) + t0 * t + p0;
}

TEST_F(HumanMoverTest, CurvesAreSteppedTwoHundredTimesAMetreAndEndOnTheTargetFacingItsWay)
{
    struct Case {
        float fDistance;
        uint32_t nSegments;
        bool bWalks;
    };
    // At 200 steps a metre, 0.5 m gives 100. 0.0005 m gives only 0.1 of a step and must be raised
    // to one, while 0.00005 m counts as no distance and starts no walk.
    const Case cases[] = {{1.0f, 200u, true}, {0.5f, 100u, true}, {0.0005f, 1u, true}, {0.00005f, 0u, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDistance);
        HUMAN_MOVER mover;
        mover.m_pHuman = &m_person;
        mover.SetPosition({3.0f, 0.0f, 4.0f});
        // Turning first puts kTurn in m_nMode and kStand in m_nPrevMode, so the checks below can
        // tell a curve that was taken up, which shifts kTurn into m_nPrevMode, from one that was
        // refused, which leaves both as they are.
        mover.TurnToDirection({1.0f, 0.0f, 0.0f});
        mover.m_fSpeed = 1.0f;
        const float3 vcTarget(3.0f, 0.0f, 4.0f + c.fDistance);
        // Both tangents equal the way from start to end, which makes the cubic and square terms
        // zero. The curve is then a straight line walked evenly, and its length is exactly
        // fDistance, as the timing check needs.
        mover.MoveCurved(vcTarget, {0.0f, c.fDistance}, {0.0f, c.fDistance});
        if (!c.bWalks) {
            EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kTurn) << "a curve to where one stands changes nothing";
            EXPECT_EQ(mover.m_nPrevMode, HUMAN_MOVER::kStand);
            EXPECT_TRUE(mover.m_bArrived);
            continue;
        }
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kCurve);
        EXPECT_EQ(mover.m_nPrevMode, HUMAN_MOVER::kTurn);
        EXPECT_FALSE(mover.m_bArrived);
        EXPECT_EQ(mover.m_nSegments, c.nSegments);
        EXPECT_EQ(mover.m_nSegment, 1u);
        // Walked at 1 m/s in frames of 1/30 s it takes the curve's length.
        int nFrames = 0;
        // The frame limit ends the loop if the mover never arrives; the longest case needs only
        // about 30 frames.
        while (!mover.m_bArrived && nFrames < 1000) {
            ++nFrames;
            MoverFrame(m_person, mover, 1.0f / 30.0f);
        }
        EXPECT_NEAR(nFrames / 30.0f, c.fDistance, 2.0f / 30.0f);
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kStand);
        // Compared exactly: the last step has to put the mover on the target itself, not merely
        // close to it.
        EXPECT_EQ(mover.GetPosition(), vcTarget);
        EXPECT_NEAR(mover.GetFacing().z, 1.0f, 1e-6f);
        EXPECT_NEAR(m_person.m_mxWorld.Translation().z, vcTarget.z, 1e-5f);
    }
}

TEST_F(HumanMoverTest, ACurvedWalkKeepsToTheHermiteCurveAndFacesAlongIt)
{
    const float2 p0(-2.0f, 1.0f), p1(1.0f, 3.0f), t0(4.0f, 0.0f), t1(0.0f, 4.0f);
    m_mover.SetPosition({p0.x, 0.5f, p0.y});
    m_mover.m_fSpeed = 1.5f;
    m_mover.MoveCurved({p1.x, 0.5f, p1.y}, t0, t1);
    // Share of the curve covered by one step. The step count comes from the straight distance
    // between the ends, not the arc length: sqrt(3 * 3 + 2 * 2) = 3.606 m, so about 721 steps.
    const float f = 1.0f / (Length(p1 - p0) * 200.0f);
    // The end tangent, normalised, is the facing to arrive with.
    EXPECT_NEAR(m_mover.m_vcTargetFacing.z, 1.0f, 1e-6f);
    int nChecked = 0;
    float2 vcLast = p0;
    while (!m_mover.m_bArrived && nChecked < 2000) {
        Frame(1.0f / 60.0f);
        // The arriving frame sets the body on the target, so the comparison with a step along the
        // curve no longer applies; the end position is checked after the loop.
        if (m_mover.m_bArrived)
            break;
        ++nChecked;
        // The forward differences stand where direct evaluation puts step k.
        const float fAt = float(m_mover.m_nSegment - 1) * f;
        // m_nSegment is the number of the next step and starts at 1, so the point held now belongs
        // to the step before it, with step 0 at p0.
        const float2 vcCurve = Hermite(p0, p1, t0, t1, fAt);
        ASSERT_NEAR(m_mover.m_vcCurvePoint.x, vcCurve.x, 2e-4f) << "step " << m_mover.m_nSegment;
        ASSERT_NEAR(m_mover.m_vcCurvePoint.y, vcCurve.y, 2e-4f) << "step " << m_mover.m_nSegment;
        // The body stands within a step of that point and faces the way it went.
        const float2 vcBody(m_mover.GetPosition().x, m_mover.GetPosition().z);
        EXPECT_LT(Length(vcBody - vcCurve), 0.02f);
        // The direction is taken from where the body really went since the last frame. At 1.5 m/s
        // that is about 0.025 m, long enough to normalise.
        const float2 vcMove = Normalize(vcBody - vcLast);
        EXPECT_NEAR(m_mover.GetFacing().x, vcMove.x, 1e-3f);
        EXPECT_NEAR(m_mover.GetFacing().z, vcMove.y, 1e-3f);
        vcLast = vcBody;
    }
    EXPECT_TRUE(m_mover.m_bArrived);
    // Guards against a walk that ends early and skips the checks in the loop. Even the straight
    // 3.6 m at 1.5 m/s takes about 144 frames.
    EXPECT_GT(nChecked, 100);
    EXPECT_EQ(m_mover.GetPosition(), float3(p1.x, 0.5f, p1.y));
    // The placement stands where the mover says, looking its way.
    EXPECT_EQ(m_person.m_mxLocal.Translation(), m_mover.GetPosition());
    EXPECT_NEAR(m_person.m_mxLocal.Row(2).z, 1.0f, 1e-5f);
}

TEST_F(HumanMoverTest, StraightWalksArriveAtAnyFrameRate)
{
    struct Case {
        const char* pszWhat;
        float fSpeed;
        float fDistance;
        float dt;
        int nFramesAtMost; // -1: never arrives
    };
    // The walk needs 3 / 1.5 = 2 s, or 60 frames, with two to spare. The dash covers 5 m a frame,
    // so its third step would reach 15 m unless it were cut off at 10.3 m. The last two rows
    // differ only in distance: with no speed, arrival depends on already being inside the circle.
    const Case cases[] = {
        {"a walk", 1.5f, 3.0f, 1.0f / 30.0f, 62},
        // A step much longer than the arrival circle still lands on the target.
        {"a dash in long frames", 50.0f, 10.3f, 0.1f, 4},
        {"a step of exactly the distance", 10.0f, 1.0f, 0.1f, 2},
        {"standing still far off", 0.0f, 1.0f, 0.1f, -1},
        {"standing still within the circle", 0.0f, 0.09f, 0.1f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        HUMAN_MOVER mover;
        mover.m_pHuman = &m_person;
        mover.SetPosition({1.0f, 2.0f, 3.0f});
        // The direction comes to (0.6, 0, -0.8), so the step has to be limited by its length along
        // the path, not axis by axis.
        const float3 vcTarget = float3(1.0f, 2.0f, 3.0f) + Normalize(float3(3.0f, 0.0f, -4.0f)) * c.fDistance;
        mover.MoveStraight(vcTarget);
        mover.m_fSpeed = c.fSpeed;
        int nFrames = -1;
        for (int i = 1; i <= 100 && nFrames < 0; ++i) {
            MoverFrame(m_person, mover, c.dt);
            // Never beyond the target on the way there.
            EXPECT_LE(Length(mover.GetPosition() - float3(1.0f, 2.0f, 3.0f)), c.fDistance + 1e-4f);
            if (mover.m_bArrived)
                nFrames = i;
        }
        if (c.nFramesAtMost < 0) {
            EXPECT_EQ(nFrames, -1);
            // A walk that makes no headway is not given up: the mover stays in kStraight.
            EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kStraight);
            continue;
        }
        EXPECT_GT(nFrames, 0);
        EXPECT_LE(nFrames, c.nFramesAtMost);
        EXPECT_EQ(mover.GetPosition(), vcTarget);
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kStand);
        EXPECT_EQ(m_person.m_mxWorld.Translation(), vcTarget);
    }
}

TEST_F(HumanMoverTest, TurnsGoTheShortWayAtTheirRateAndSnapWithinADegree)
{
    struct Case {
        float fFrom;
        float fTo;
        float fSeconds; // 0: at once
    };
    // At 45 degrees a second, 180 degrees take 4 s and 90 take 2 s. From 170 to -170 the short way
    // is 20 degrees across the back, not 340. Half a degree is under the snapping limit and takes
    // no turning time.
    const Case cases[] = {
        {0.0f, 180.0f, 4.0f}, {10.0f, 10.5f, 0.0f}, {170.0f, -170.0f, 20.0f / 45.0f}, {-90.0f, 0.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTo);
        HUMAN_MOVER mover;
        mover.m_pHuman = &m_person;
        mover.SetFacing({std::sin(c.fFrom * kDegree), 0.0f, std::cos(c.fFrom * kDegree)});
        mover.m_fTurnRate = kPi / 4.0f;
        const float3 vcTo(std::sin(c.fTo * kDegree), 0.0f, std::cos(c.fTo * kDegree));
        mover.TurnToDirection(vcTo);
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kTurn);
        // A frame turns 45 / 30 = 1.5 degrees, so the half turn takes 120 frames.
        const float dt = 1.0f / 30.0f;
        int nFrames = 0;
        // Larger than any gap two headings can have, so the first frame always passes the
        // comparison.
        float fLastGap = 400.0f;
        while (!mover.m_bArrived && nFrames < 1000) {
            MoverFrame(m_person, mover, dt);
            ++nFrames;
            // Closer every frame, round the short side.
            float fGap = std::fabs(Heading(vcTo) - Heading(mover.GetFacing())) / kDegree;
            // Folds the jump at the back: 170 against -170 first gives 340, then 360 - 340 = 20.
            fGap = std::min(fGap, 360.0f - fGap);
            EXPECT_LE(fGap, fLastGap + 1e-3f);
            fLastGap = fGap;
        }
        // The arrival is noticed on the frame after the last turn.
        EXPECT_NEAR(nFrames * dt, c.fSeconds, 1.5f * dt);
        EXPECT_EQ(mover.GetFacing(), vcTo);
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kStand);
        EXPECT_NEAR(m_person.m_mxLocal.Row(2).x, vcTo.x, 1e-5f);
        EXPECT_NEAR(m_person.m_mxLocal.Row(2).z, vcTo.z, 1e-5f);
    }
}

TEST_F(HumanMoverTest, FlightsFallWithGravityHarderForTheDeadAndKeepTheModeBefore)
{
    for (const bool bDead : {false, true}) {
        SCOPED_TRACE(bDead);
        m_person.m_bDead = bDead;
        HUMAN_MOVER mover;
        mover.m_pHuman = &m_person;
        mover.SetPosition({0.0f, 10.0f, 0.0f});
        mover.TurnToDirection({1.0f, 0.0f, 0.0f});
        // The walk is under way when the flight begins, so m_nPrevMode could end up as kStraight
        // or kTurn; the check below requires kTurn.
        mover.MoveStraight({5.0f, 10.0f, 0.0f});
        mover.FreeFlight({2.0f, 0.0f, 0.0f});
        EXPECT_EQ(mover.m_nMode, HUMAN_MOVER::kFlight);
        EXPECT_EQ(mover.m_nPrevMode, HUMAN_MOVER::kTurn) << "the flight keeps what came before the walk";
        EXPECT_FALSE(mover.m_bArrived);
        MoverFrame(m_person, mover, 0.1f);
        // The step moves by the velocity at its start; gravity acts after.
        EXPECT_NEAR(mover.GetPosition().x, 0.2f, 1e-6f);
        EXPECT_NEAR(mover.GetPosition().y, 10.0f, 1e-6f);
        // One frame of 0.1 s adds 9.8 * 0.1 downwards for the living and 24.5 * 0.1, two and a
        // half times as much, for the dead.
        EXPECT_NEAR(mover.m_vcVelocity.y, bDead ? -2.45f : -0.98f, 1e-5f);
        // Nine more frames make ten in all. The living body ends near 10 - 4.41 = 5.59 and the
        // dead one near 10 - 11.03 = -1.03; nothing here stops the fall at zero height.
        for (int i = 0; i < 9; ++i)
            MoverFrame(m_person, mover, 0.1f);
        // After a second: y0 + g (0 + 0.1 + ... + 0.9) * 0.1.
        EXPECT_NEAR(mover.GetPosition().y, 10.0f + (bDead ? -24.5f : -9.8f) * 0.45f, 1e-3f);
        EXPECT_EQ(m_person.m_mxWorld.Translation(), mover.GetPosition());
    }
}

TEST_F(HumanMoverTest, FlightDragSlowsEveryComponentAndAHangingBodySwingsBackUnder)
{
    m_mover.SetFacing({0.0f, 0.0f, 1.0f});
    m_mover.m_fDrag = 0.5f;
    // The opposite signs show that drag works against the motion on each axis: 4 drops to 3.2 and
    // -4 rises to -3.2. A plain square without the sign would speed up the negative one.
    m_mover.FreeFlight({4.0f, 0.0f, -4.0f});
    Frame(0.1f);
    // 4 - 0.5 * 16 * 0.1 either way.
    EXPECT_NEAR(m_mover.m_vcVelocity.x, 3.2f, 1e-5f);
    EXPECT_NEAR(m_mover.m_vcVelocity.z, -3.2f, 1e-5f);

    // Under a canopy 5 m long and pushed to swing: gravity brings it back.
    HUMAN_MOVER hanging;
    hanging.m_pHuman = &m_person;
    hanging.m_vcMassOffset = {0.0f, -5.0f, 0.0f};
    hanging.m_vcAngularVelocity = {0.0f, 0.0f, 0.5f};
    // The spin is set before this call, and FreeFlight must leave it alone, or there would be no
    // swing to measure.
    hanging.FreeFlight({});
    float fMost = 0.0f;
    bool bBack = false;
    for (int i = 0; i < 300; ++i) {
        MoverFrame(m_person, hanging, 1.0f / 30.0f);
        // m[1][1] is the upward part of the body's own up axis, so its arc cosine is the tilt.
        // Rounding can carry it just past 1, where acos gives NaN, hence the clamp.
        const float fTilt = std::acos(std::clamp(hanging.m_mxSpin.m[1][1], -1.0f, 1.0f));
        fMost = std::max(fMost, fTilt);
        // Stays true once set. The swing must first pass 0.05 rad, then fall below half its peak,
        // so a peak of 0.2 needs a later tilt under 0.1.
        bBack = bBack || (fMost > 0.05f && fTilt < 0.5f * fMost);
    }
    EXPECT_GT(fMost, 0.05f);
    EXPECT_LT(fMost, kPi / 2.0f) << "the swing stays below the pivot";
    EXPECT_TRUE(bBack);
    // The pivot holds still while the body turns about it.
    const float3 vcPivot = TransformPoint(hanging.m_vcMassOffset, m_person.m_mxLocal);
    // One side turns the offset with the placement, the other adds it unturned. They agree only if
    // the feet are shifted to make up for the turn; turning about the feet would move the pivot by
    // roughly 5 m times the tilt.
    EXPECT_NEAR(Length(vcPivot - (hanging.GetPosition() + hanging.m_vcMassOffset)), 0.0f, 1e-3f);
}

TEST_F(HumanMoverTest, ThePushAsideOffsetFadesUnlessHeldAndMovesThePlacement)
{
    m_mover.SetPosition({1.0f, 0.0f, 1.0f});
    m_mover.m_vcOffset = {0.4f, 0.0f, 0.0f};
    m_mover.m_fSpeedScale = 0.75f;
    for (int i = 0; i < 10; ++i) {
        // Set again before every frame, because each frame clears it.
        m_mover.m_bHoldOffset = 1;
        Frame(0.1f);
        EXPECT_EQ(m_mover.m_vcOffset, float3(0.4f, 0.0f, 0.0f));
        EXPECT_EQ(m_mover.m_fSpeedScale, 0.75f);
        EXPECT_FALSE(m_mover.m_bHoldOffset) << "held for one frame at a time";
    }
    EXPECT_NEAR(m_person.m_mxLocal.Translation().x, 1.4f, 1e-6f);
    Frame(0.1f);
    // The speed scale returns to 1 in the first frame without the hold, while the offset fades
    // over several: 0.4 m becomes 0.32 m here.
    EXPECT_EQ(m_mover.m_fSpeedScale, 1.0f);
    EXPECT_NEAR(m_mover.m_vcOffset.x, 0.4f * 0.8f, 1e-6f);
    // A long frame takes the offset away, never past nothing.
    Frame(1.0f);
    EXPECT_EQ(m_mover.m_vcOffset, float3());
    Frame(0.1f);
    // Back at the mover's own x of 1: the offset was added to the placement only and never worked
    // into the position.
    EXPECT_NEAR(m_person.m_mxLocal.Translation().x, 1.0f, 1e-6f);
}

TEST_F(HumanMoverTest, AnUprightPersonLeansWithAFifthOfTheDecksHeel)
{
    // A deck heeled 30 degrees about its length.
    m_person.m_mxParent = float4x3(MatrixRotationZ3x3(30.0f * kDegree), {0.0f, 2.0f, 0.0f});
    struct Case {
        bool bUpright;
        bool bFree;
        float fLean;
    };
    // The 5.87 degrees come from mixing the up axes, not the angles: four fifths of straight up
    // plus one fifth of the deck's up gives (0.1, 0.973) sideways and upwards, and atan(0.1 /
    // 0.973) = 5.87. A fifth of the angle would be 6, outside the tolerance. A free body takes the
    // whole heel even when set upright.
    for (const Case& c : {Case{true, false, 5.87f}, Case{false, false, 30.0f}, Case{true, true, 30.0f}}) {
        SCOPED_TRACE(testing::Message() << "upright " << c.bUpright << ", free " << c.bFree);
        m_mover.SetUpright(c.bUpright);
        m_mover.SetFree(c.bFree);
        Frame(0.1f);
        const float4x3& mx = m_person.m_mxWorld;
        EXPECT_NEAR(std::acos(mx.Row(1).y) / kDegree, c.fLean, 0.05f);
        // Still a frame: unit axes, square to one another.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(Length(mx.Row(r)), 1.0f, 1e-5f);
        // Mixing two axes leaves one about 2 percent short and no longer square to the others, so
        // the frame has to be rebuilt after the lean.
        EXPECT_NEAR(Dot(mx.Row(0), mx.Row(1)), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(mx.Row(1), mx.Row(2)), 0.0f, 1e-5f);
        EXPECT_NEAR(mx.Translation().y, 2.0f, 1e-5f) << "the feet stay on the deck";
    }
}

TEST_F(HumanMoverTest, CommandsSetTheirModeAndAFixedMatrixHolds)
{
    m_mover.SetPosition({0.0f, 1.0f, 0.0f});
    m_mover.SetFacing(Normalize(float3(0.0f, 0.6f, 0.8f)));
    m_mover.m_vcVelocity = {1.0f, 5.0f, 1.0f};
    m_mover.SwimTo({3.0f, 0.0f, 4.0f});
    EXPECT_EQ(m_mover.m_nMode, HUMAN_MOVER::kStraight);
    EXPECT_TRUE(m_mover.m_bFloating);
    // Only the vertical part changes, from rising at 5 to sinking at 2; the level motion is kept.
    EXPECT_EQ(m_mover.m_vcVelocity, float3(1.0f, -2.0f, 1.0f));
    EXPECT_EQ(m_mover.GetFacing().y, 0.0f) << "a swimmer faces level";
    EXPECT_NEAR(m_mover.GetFacing().z, 1.0f, 1e-6f);
    // The height counts too: 3 * 3 + 1 * 1 + 4 * 4 = 26.
    EXPECT_NEAR(m_mover.DistanceToTarget(), std::sqrt(26.0f), 1e-5f);
    m_mover.MoveStraight({3.0f, 0.0f, 4.0f});
    EXPECT_FALSE(m_mover.m_bFloating) << "a walker is out of the water";
    // A speed other than zero, so that the zero after Stop shows it was cleared.
    m_mover.m_fSpeed = 2.0f;
    m_mover.Stop();
    EXPECT_EQ(m_mover.m_nMode, HUMAN_MOVER::kStand);
    // Stop records the walk it ended, whereas a flight begun during a walk keeps the mode from
    // before it.
    EXPECT_EQ(m_mover.m_nPrevMode, HUMAN_MOVER::kStraight);
    EXPECT_TRUE(m_mover.m_bArrived);
    EXPECT_EQ(m_mover.m_fSpeed, 0.0f);

    const float4x3 mxSeat(MatrixRotationY3x3(0.5f), {7.0f, 1.0f, -2.0f});
    m_mover.SetFixedMatrix(mxSeat);
    EXPECT_EQ(m_mover.m_nMode, HUMAN_MOVER::kFixed);
    EXPECT_EQ(m_mover.GetPosition(), mxSeat.Translation());
    EXPECT_EQ(m_mover.GetFacing(), mxSeat.Row(2));
    // The parent is moved after the matrix is fixed: the local placement must stay the seat's
    // through several frames, while the world one follows the parent, -2 + 10 = 8 along z.
    m_person.m_mxParent = float4x3(float3x3::Identity(), {0.0f, 0.0f, 10.0f});
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_EQ(m_person.m_mxLocal, mxSeat);
    EXPECT_EQ(m_person.m_mxWorld.Translation(), float3(7.0f, 1.0f, 8.0f));
}

} // namespace
} // namespace crewtest
