// A group's formations: membership, spacing, the stations of each kind,
// which member takes which station, the placement of a new formation, the
// station tests and the saved state.
#include "GroupFixture.h"

#include "core/State.h"

#include <cmath>
#include <numbers>

using namespace aitest;
using NAI::FormationType;
using NAI::GroupMovementState;
using NAI::MemberState;

namespace {

// The tests share a fixture whose current group is m_pGroup. MakeGroup returns the group, Join
// adds ships to it, and SetFormation or SetCustomFormation gives it stations, which the two
// helpers here read back as flat points. The group must be built and its formation set before they
// are called, since they look only at the nodes the group has at that moment.
class FormationTest : public GroupFixture {
protected:
    // The stations' positions (x, z) in node order.
    std::vector<float2> Stations() const
    {
        std::vector<float2> out;
        for (uint32_t i = 0; i < m_pGroup->GetNodeCount(); ++i) {
            const float3 p = m_pGroup->GetNodePosition(i);
            // The height is dropped, so the y of each float2 holds the z of the station: in every
            // comparison below, y means ahead or astern.
            out.emplace_back(p.x, p.z);
        }
        return out;
    }
    // Expected points are given in units of the spacing s, so one table serves whatever spacing
    // the ships' sizes lead to: {2, 0} with s = 90 stands for x = 180.
    void ExpectStations(const std::vector<float2>& expected, float s) const
    {
        const std::vector<float2> got = Stations();
        // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves only
        // this helper, so the calling test still runs on after it.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x * s, 0.01f) << "station " << i;
            EXPECT_NEAR(got[i].y, expected[i].y * s, 0.01f) << "station " << i;
        }
    }
};

TEST_F(FormationTest, ANewGroupHasTheDefaultsAndAnEmptyOneIsFormed)
{
    TestGroup& group = MakeGroup();
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::FormingUp);
    EXPECT_EQ(group.GetCurrentFormation(), FormationType::LineAbreast);
    EXPECT_FLOAT_EQ(group.GetFormationNavalDistance(), 80.0f);
    EXPECT_FLOAT_EQ(group.GetFormationRadius(), 0.0f);
    EXPECT_TRUE(group.IsGroupControl());
    EXPECT_EQ(group.GetFormationQuality(), 2);
    // Null asks about the group as a whole: is there no member left that is not detached? With no
    // members that holds at once.
    EXPECT_TRUE(group.IsMemberDetached(nullptr));
    // With nobody to wait for, a rebuild leaves no nodes and takes the group straight from
    // FormingUp to Moving.
    group.RebuildFormation(true);
    EXPECT_EQ(group.GetNodeCount(), 0u);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Moving);
}

TEST_F(FormationTest, MembersJoinUpToTwentyAndLeaveWithTheirLinks)
{
    TestGroup& group = MakeGroup();
    // The indices 0 to 20 make 21 ships, one more than a group takes, spread from x = -1000 to x =
    // 1000.
    for (int i = 0; i < 21; ++i)
        Join({float(i) * 100.0f - 1000.0f, 0.0f, -200.0f});
    EXPECT_EQ(group.GetMemberCount(), 20u);
    // The fixture's list also keeps the control that the group turned away, so its last entry is
    // the 21st ship.
    NAI::CNavalControl* pLate = m_members.back();
    EXPECT_EQ(group.FindMemberIndex(pLate), -1);
    EXPECT_EQ(pLate->GetParentControl(), nullptr);

    NAI::CNavalControl* pFirst = m_members[0];
    EXPECT_EQ(pFirst->GetParentControl(), &group);
    EXPECT_EQ(pFirst->GetRefControl(0), &group);
    // The group's ships must not steer clear of one another, so the leader, the other members and
    // even the member's own ship are excluded as obstacles.
    group.SetMemberExclusions(true, -1);
    EXPECT_TRUE(pFirst->IsExcludedObstacle(m_pLeader));
    EXPECT_TRUE(pFirst->IsExcludedObstacle(ShipOf(m_members[1])));
    EXPECT_TRUE(pFirst->IsExcludedObstacle(ShipOf(pFirst)));
    EXPECT_TRUE(group.IsExcludedObstacle(ShipOf(m_members[5])));

    // The two speeds differ from the expected result, so the check after the removal shows that
    // the needed speed was really reset: min(150, 100) = 100, neither 150 nor the old 10.
    pFirst->SetMaximumSpeed(150.0f);
    pFirst->SetNeededSpeed(10.0f);
    group.RemoveMember(pFirst);
    EXPECT_EQ(group.GetMemberCount(), 19u);
    EXPECT_EQ(group.FindMemberIndex(pFirst), -1);
    EXPECT_EQ(pFirst->GetParentControl(), nullptr);
    EXPECT_EQ(pFirst->GetRefControlCount(), 0u);
    EXPECT_FALSE(pFirst->IsExcludedObstacle(m_pLeader));
    EXPECT_FALSE(pFirst->IsExcludedObstacle(ShipOf(m_members[1])));
    EXPECT_FLOAT_EQ(pFirst->GetNeededSpeed(), 100.0f) << "its own maximum, at most 100";
    EXPECT_EQ(group.GetNodeCount(), 19u) << "the formation is rebuilt without it";
    // Removing a control that has already left changes nothing: the count stays at 19.
    group.RemoveMember(pFirst);
    EXPECT_EQ(group.GetMemberCount(), 19u);
}

TEST_F(FormationTest, DetachedMembersActAloneAndReturnOnlyFromDetached)
{
    TestGroup& group = MakeGroup();
    NAI::CNavalControl* pA = Join({-100.0f, 0.0f, 0.0f});
    NAI::CNavalControl* pB = Join({100.0f, 0.0f, 0.0f});
    group.SetMemberExclusions(true, -1);
    // Set to something other than kHold, so that the hold expected after detaching is not simply
    // this value left standing.
    pA->SetMoveBehavior(NAI::CNavalControl::kManual);
    // The result tells only that the control belongs to the group. It is true here although there
    // is nothing to return from, and the state stays as it was.
    EXPECT_TRUE(group.ReturnMember(pA));
    EXPECT_EQ(group.GetMemberState(0), MemberState::InFormation) << "not detached: stays in formation";
    EXPECT_EQ(group.GetMemberState(0), MemberState::InFormation);
    EXPECT_TRUE(group.DetachMember(pA));
    EXPECT_EQ(group.GetMemberState(0), MemberState::Detached);
    EXPECT_TRUE(group.IsMemberDetached(pA));
    EXPECT_TRUE(group.IsDetached(pA));
    EXPECT_FALSE(group.IsMemberDetached(nullptr));
    EXPECT_FALSE(pA->IsExcludedObstacle(m_pLeader));
    EXPECT_EQ(pA->GetMoveBehavior(), NAI::CNavalControl::kHold);
    // Setting the exclusions again goes by the present states: A is detached now, so its ship must
    // not be on B's list afterwards.
    group.SetMemberExclusions(true, -1);
    EXPECT_FALSE(pB->IsExcludedObstacle(ShipOf(pA))) << "a detached ship is an obstacle again";
    EXPECT_TRUE(group.DetachMember(pB));
    // The same question was answered false while B was still in formation; with both members
    // detached it turns true.
    EXPECT_TRUE(group.IsMemberDetached(nullptr));
    EXPECT_TRUE(group.ReturnMember(pA));
    EXPECT_EQ(group.GetMemberState(0), MemberState::Returning);
    // A is Returning and B is Detached, and neither counts. A returning ship is not yet a member
    // in formation.
    EXPECT_EQ(group.CountMembersInFormation(), 0u);

    // This control steers the leader's own ship but never joined. Membership goes by the control
    // and not by the ship, so all three calls answer false.
    NAI::CNavalControl stranger(m_pLeader);
    EXPECT_FALSE(group.DetachMember(&stranger));
    EXPECT_FALSE(group.ReturnMember(&stranger));
    EXPECT_FALSE(group.IsMemberDetached(&stranger));
}

TEST_F(FormationTest, TheSpacingFollowsTheKindTheLeaderAndTheMembers)
{
    struct Case {
        FormationType eKind;
        float fLeaderRadius, fMemberRadius, fRelativeSize, fSpacing;
    };
    // In the line abreast rows the larger radius decides: 3 x 30 = 90, and a member of 40 beside a
    // leader of 30 gives 3 x 40 = 120. In the last row the relative size of 1 opens the spacing to
    // 800 for ships of radius 10.
    const Case cases[] = {
        {FormationType::Column, 50.0f, 50.0f, 0.0f, 200.0f},
        {FormationType::Column, 30.0f, 30.0f, 0.0f, 160.0f},
        {FormationType::LineAbreast, 30.0f, 30.0f, 0.0f, 90.0f},
        {FormationType::LineAbreast, 30.0f, 40.0f, 0.0f, 120.0f},
        {FormationType::Wedge, 60.0f, 10.0f, 0.0f, 120.0f},
        {FormationType::Ring, 30.0f, 10.0f, 0.0f, 160.0f},
        {FormationType::Convoy, 30.0f, 10.0f, 0.0f, 240.0f},
        {FormationType::LineAbreast, 10.0f, 10.0f, 1.0f, 800.0f},
    };
    for (const Case& c : cases) {
        VesselSpec leader, member;
        leader.fBoundingRadius = c.fLeaderRadius;
        member.fBoundingRadius = c.fMemberRadius;
        TestGroup& group = MakeGroup(leader);
        Join({-300.0f, 0.0f, 0.0f}, 0.0f, 0.0f, member);
        group.SetFormationRelativeSize(c.fRelativeSize);
        group.SetFormation(c.eKind);
        EXPECT_FLOAT_EQ(group.GetFormationNavalDistance(), c.fSpacing) << int(c.eKind) << " " << c.fLeaderRadius;
    }
}

TEST_F(FormationTest, ACustomFormationIsSpacedByItsClosestPoints)
{
    TestGroup& group = MakeGroup();
    Join({-100.0f, 0.0f, 0.0f});
    Join({100.0f, 0.0f, 0.0f});
    ARRAY<float2> points;
    points.Add(float2(0.0f, 300.0f));
    points.Add(float2(150.0f, 300.0f));
    group.SetCustomFormation(points);
    EXPECT_EQ(group.GetCurrentFormation(), FormationType::Custom);
    // The two points lie 150 apart and each is at least 300 from the leader at the origin, so 150
    // is the closest pair.
    EXPECT_FLOAT_EQ(group.GetFormationNavalDistance(), 150.0f);
    // Now the points are only 20 apart, which the lower limit of 80 overrides.
    points[1] = float2(20.0f, 300.0f);
    group.SetCustomFormation(points);
    EXPECT_FLOAT_EQ(group.GetFormationNavalDistance(), 80.0f) << "never below 80";
}

TEST_F(FormationTest, LineAbreastTakesItsLargerHalfOnTheSideMostMembersAreOn)
{
    struct Case {
        float x0, x1, x2;
        std::vector<float2> stations;
    };
    // Two of the three members are to the right of the leader in the first row and to the left in
    // the second. The lone station of the smaller side comes first in node order, then the larger
    // half from the inside outward.
    const Case cases[] = {
        {-100.0f, 100.0f, 200.0f, {{-1, 0}, {1, 0}, {2, 0}}},
        {100.0f, -100.0f, -200.0f, {{1, 0}, {-1, 0}, {-2, 0}}},
    };
    for (const Case& c : cases) {
        TestGroup& group = MakeGroup();
        NAI::CNavalControl* p0 = Join({c.x0, 0.0f, -50.0f});
        NAI::CNavalControl* p1 = Join({c.x1, 0.0f, -50.0f});
        NAI::CNavalControl* p2 = Join({c.x2, 0.0f, -50.0f});
        group.SetFormation(FormationType::LineAbreast);
        const float s = group.GetFormationNavalDistance();
        ExpectStations(c.stations, s);
        // The radius reaches to the farthest station, the second one on the larger side, at 2 s.
        EXPECT_FLOAT_EQ(group.GetFormationRadius(), 2.0f * s);
        // Same kind of ship: the stations are filled from the left, each by
        // the leftmost member not yet placed.
        for (uint32_t i = 0; i < 3; ++i) {
            const float x = ShipOf(group.GetMember(uint32_t(group.GetNode(i).m_iNavalIndex)))->GetPosition().x;
            for (uint32_t k = i + 1; k < 3; ++k)
                EXPECT_LE(x, ShipOf(group.GetMember(uint32_t(group.GetNode(k).m_iNavalIndex)))->GetPosition().x);
        }
        (void)p0;
        (void)p1;
        (void)p2;
    }
}

TEST_F(FormationTest, TheStationsOfEachKind)
{
    // Half the root of two is the sine and cosine of 45 degrees, so the four ring stations lie
    // exactly one spacing from the centre.
    const float r2 = std::numbers::sqrt2_v<float> / 2.0f;
    struct Case {
        FormationType eKind;
        int nMembers, nTransports;
        std::vector<float2> stations;
    };
    // A wedge steps 0.8 aside and 0.7 back. With three members the leader is the tip; with five a
    // member leads at 0.7 and the rest move forward with it. In a convoy the rear escort keeps 1.5
    // behind the last transport: -1 - 1.5 = -2.5, or -1.5 when there is none.
    const Case cases[] = {
        {FormationType::Column, 3, 0, {{0, -1}, {0, -2}, {0, -3}}},
        {FormationType::Wedge, 5, 0, {{-1.6f, -0.7f}, {-0.8f, 0}, {0.8f, 0}, {1.6f, -0.7f}, {0, 0.7f}}},
        {FormationType::Wedge, 3, 0, {{-0.8f, -0.7f}, {0.8f, -0.7f}, {1.6f, -1.4f}}},
        {FormationType::Ring, 4, 0, {{-r2, r2}, {r2, r2}, {r2, -r2}, {-r2, -r2}}},
        {FormationType::Convoy, 2, 0, {{0, 1.5f}, {0, -1.5f}}},
        {FormationType::Convoy, 3, 1, {{0, -1}, {0, 1.5f}, {0, -2.5f}}},
        {FormationType::None, 2, 0, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        TestGroup& group = MakeGroup();
        for (int i = 0; i < c.nMembers; ++i) {
            VesselSpec spec;
            // The first nTransports members to join are transports. The convoy stations depend on
            // how many there are, not just on the number of members.
            spec.pszType = i < c.nTransports ? "Transport" : "Destroyer";
            spec.fBoundingRadius = 10.0f;
            Join({40.0f * float(i + 1), 0.0f, -100.0f}, 0.0f, 0.0f, spec);
        }
        group.SetFormation(c.eKind);
        // The station messages give only an index, so the trace adds the kind to a failure.
        SCOPED_TRACE(int(c.eKind));
        ExpectStations(c.stations, group.GetFormationNavalDistance());
    }
}

TEST_F(FormationTest, TransportsTakeTheTransportStationsAndFlagshipsTheFront)
{
    TestGroup& group = MakeGroup();
    VesselSpec transport;
    transport.pszType = "Transport";
    // The transport ahead, the flagship far astern: the bonus wins over nearness.
    NAI::CNavalControl* pTransport = Join({0.0f, 0.0f, 400.0f}, 0.0f, 0.0f, transport);
    NAI::CNavalControl* pEscort = Join({0.0f, 0.0f, 300.0f});
    NAI::CNavalControl* pFlagship = Join({0.0f, 0.0f, -900.0f});
    // The flag has to be up before SetFormation, after which the test reads who was given which
    // station.
    ShipOf(pFlagship)->SetFlagship(true);
    group.SetFormation(FormationType::Convoy);
    ASSERT_EQ(group.GetNodeCount(), 3u);
    EXPECT_EQ(group.GetMember(uint32_t(group.GetNode(0).m_iNavalIndex)), pTransport);
    EXPECT_TRUE(group.GetNode(1).m_bFlagmanPlace);
    EXPECT_EQ(group.GetMember(uint32_t(group.GetNode(1).m_iNavalIndex)), pFlagship);
    EXPECT_EQ(group.GetMember(uint32_t(group.GetNode(2).m_iNavalIndex)), pEscort);
}

TEST_F(FormationTest, ACustomFormationWithFewerPointsPutsTheRestInAColumnAndKeepsPointsOnRemoval)
{
    TestGroup& group = MakeGroup();
    NAI::CNavalControl* p0 = Join({-100.0f, 0.0f, 0.0f});
    Join({100.0f, 0.0f, 0.0f});
    Join({200.0f, 0.0f, 0.0f});
    ARRAY<float2> points;
    points.Add(float2(-200.0f, 0.0f));
    points.Add(float2(200.0f, 50.0f));
    group.SetCustomFormation(points);
    const float s = group.GetFormationNavalDistance();
    // Custom points are distances and not multiples of the spacing, so they are divided by s here
    // because the helper multiplies by it. The third member has no point and gets the third column
    // place, 3 s astern.
    ExpectStations({{-200.0f / s, 0}, {200.0f / s, 50.0f / s}, {0, -3}}, s);
    // The first member takes its own point with it. The second point moves to index 0 along with
    // its member, so that ship's station does not change.
    group.RemoveMember(p0);
    ASSERT_EQ(group.m_dCustomFormationPoints.GetSize(), 1u);
    EXPECT_FLOAT_EQ(group.m_dCustomFormationPoints[0].x, 200.0f) << "the others keep their points";
    EXPECT_FLOAT_EQ(group.GetNodePosition(0).x, 200.0f);
}

TEST_F(FormationTest, MembersOnTheirStationsMakeAFormedGroupAndStraysBreakIt)
{
    TestGroup& group = MakeGroup();
    NAI::CNavalControl* pA = Join({-100.0f, 0.0f, -40.0f});
    Join({100.0f, 0.0f, -40.0f});
    group.SetFormation(FormationType::LineAbreast);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::FormingUp);
    PlaceOnStations();
    EXPECT_EQ(group.GetFormationQuality(), 2);
    const float s = group.GetFormationNavalDistance();
    const float3 station = TransformPoint(group.GetNodePosition(0), group.GetFormationTransform());
    // A joined first and so is member 0, but either node may have been given to it. With two
    // nodes, if node 0 does not name member 0, node 1 does.
    const int32_t iNodeOfA = group.GetNode(0).m_iNavalIndex == 0 ? 0 : 1;
    struct Case {
        float3 vOffset;
        float fHeading;
        int quality;
    };
    // The first offset is about 7 from the station and still counts as on it; 20 is too far for
    // quality 2. A heading of 1.2 radians is about 69 degrees. With s = 90 the last row puts the
    // ship 225 ahead, which breaks the formation.
    const Case cases[] = {
        {{5.0f, 0.0f, 5.0f}, 0.0f, 2},
        {{20.0f, 0.0f, 0.0f}, 0.0f, 1},
        {{0.0f, 0.0f, 0.0f}, 1.2f, 1},  // more than 60 degrees off
        {{0.0f, 0.0f, 2.5f * s}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Each row starts from the station itself, so the offsets do not add up from one row to
        // the next.
        const float3 own = TransformPoint(group.GetNodePosition(uint32_t(iNodeOfA)), group.GetFormationTransform());
        ShipOf(pA)->Place(own + c.vOffset, c.fHeading, 0.0f);
        EXPECT_EQ(group.GetFormationQuality(), c.quality) << c.vOffset.x << " " << c.vOffset.z << " " << c.fHeading;
    }
    (void)station;
    // A ship on the wrong side of the leader is not at a side station.
    const float3 own = TransformPoint(group.GetNodePosition(uint32_t(iNodeOfA)), group.GetFormationTransform());
    // The ship goes just across the leader's line: from a station at x = -90 to x = 0.9. The
    // radius of 10000 rules out distance as the reason for the refusal, which leaves the side.
    ShipOf(pA)->Place(float3(-own.x * 0.01f, 0.0f, own.z), 0.0f, 0.0f);
    EXPECT_FALSE(group.IsShipAtNode(uint32_t(iNodeOfA), false, 10000.0f));
    group.DetachMember(pA);
    EXPECT_EQ(group.GetFormationQuality(), 2) << "a detached member is not waited for";
}

TEST_F(FormationTest, AColumnStationWantsTheShipInLineAndAnotherShipCloserBlocksIt)
{
    TestGroup& group = MakeGroup();
    NAI::CNavalControl* pA = Join({0.0f, 0.0f, -100.0f});
    NAI::CNavalControl* pB = Join({0.0f, 0.0f, -300.0f});
    group.SetFormation(FormationType::Column);
    PlaceOnStations();
    const float3 first = TransformPoint(group.GetNodePosition(0), group.GetFormationTransform());
    // The test does not assume which ship was given the first station; it asks the node and treats
    // the remaining one as the intruder.
    NAI::CNavalControl* pFirst = group.GetMember(uint32_t(group.GetNode(0).m_iNavalIndex));
    NAI::CNavalControl* pOther = pFirst == pA ? pB : pA;
    // The radius passed in, 40, would admit a ship 35 away, so the refusal must come from the
    // tighter limit along the column.
    ShipOf(pFirst)->Place(first + float3(0.0f, 0.0f, 35.0f), 0.0f, 0.0f);
    EXPECT_FALSE(group.IsShipAtNode(0, false, 40.0f)) << "35 along the column exceeds the radius 30";
    ShipOf(pFirst)->Place(first + float3(0.0f, 0.0f, 25.0f), 0.0f, 0.0f);
    EXPECT_TRUE(group.IsShipAtNode(0, false, 40.0f));
    // The member is still 25 from its station, which was accepted a moment ago. Only the other
    // ship, at 10, has changed the answer.
    ShipOf(pOther)->Place(first + float3(0.0f, 0.0f, 10.0f), 0.0f, 0.0f);
    EXPECT_FALSE(group.IsShipAtNode(0, false, 40.0f)) << "another ship lies closer on the same side";
}

TEST_F(FormationTest, ANewFormationIsLaidOutAheadAndThePreviewLeavesTheGroupAsItWas)
{
    TestGroup& group = MakeGroup({}, {1000.0f, 0.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f);
    Join({1000.0f, 0.0f, -100.0f});
    Join({1000.0f, 0.0f, 100.0f});
    group.SetFormation(FormationType::LineAbreast);
    // Both values are kept from before the preview, which works out another kind's stations and
    // must leave these two untouched.
    const float s = group.GetFormationNavalDistance(), radius = group.GetFormationRadius();
    const float4x3 frame = group.ComputeFormationPlacement();
    // Heading +x: the frame's forward row is +x and it lies 2 s ahead.
    EXPECT_NEAR(frame.Row(2).x, 1.0f, 1e-5f);
    EXPECT_NEAR(frame.Translation().x, 1000.0f + 2.0f * s, 0.01f);
    // Computing the placement also records how far ahead it lies, so this is read after that call.
    EXPECT_FLOAT_EQ(group.GetFormationMakingDistance(), 2.0f * s);

    group.ClearWayNodes();
    // The way node is 500 ahead in +z, farther than the 180 the formation needs, so the distance
    // is not cut short. Its direction differs from the leader's heading of +x, which shows which
    // of the two the preview follows.
    group.AddWayNode({1000.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    ARRAY<NAI::FormationPreviewPoint> preview;
    group.PreviewFormation(preview, FormationType::Column, 0.0f, 0.0f, true);
    // One point for the leader's place, which is the origin, and one for each of the two members.
    ASSERT_EQ(preview.GetSize(), 3u);
    // Toward the first way node (+z), no farther than it.
    EXPECT_NEAR(preview[0].m_vDirection.z, 1.0f, 1e-5f);
    EXPECT_NEAR(preview[0].m_vPosition.x, 1000.0f, 0.01f);
    // Spaced as the group's own kind (the line's 90): 2 x 90 ahead.
    EXPECT_NEAR(preview[0].m_vPosition.z, 180.0f, 0.01f);
    EXPECT_NEAR(preview[1].m_vPosition.z, 180.0f - 90.0f, 0.01f) << "a column station behind the origin";
    EXPECT_FLOAT_EQ(group.GetFormationRadius(), radius);
    EXPECT_FLOAT_EQ(group.GetFormationNavalDistance(), s);
    EXPECT_EQ(group.GetCurrentFormation(), FormationType::LineAbreast);
}

TEST_F(FormationTest, TheClearancesGrowWithTheFormation)
{
    TestGroup& group = MakeGroup();
    EXPECT_FLOAT_EQ(group.GetSafeDistance(), 60.0f);
    for (int i = 0; i < 4; ++i)
        Join({float(i) * 50.0f - 100.0f, 0.0f, -50.0f});
    group.SetFormation(FormationType::LineAbreast);
    // For the same radius a line abreast keeps three times the clearance of a column: a radius of
    // 200 would give 300 against 100.
    EXPECT_FLOAT_EQ(group.GetSafeDistance(), 1.5f * group.GetFormationRadius());
    group.SetFormation(FormationType::Column);
    EXPECT_FLOAT_EQ(group.GetSafeDistance(), 0.5f * group.GetFormationRadius());

    VesselSpec small, big;
    small.fBoundingRadius = 10.0f;
    big.fBoundingRadius = 200.0f;
    auto* pSmall = AddShip(small, {0.0f, 0.0f, 900.0f}, 0.0f, 0.0f);
    auto* pBig = AddShip(big, {0.0f, 0.0f, 900.0f}, 0.0f, 0.0f);
    EXPECT_TRUE(group.IgnoresPassDistanceFor(pSmall));
    EXPECT_TRUE(group.IgnoresPassDistanceFor(pBig)) << "a friend";
    // Size and position stay the same, so only the changed relation can turn the answer.
    pBig->SetRelation(RELATION_ENEMY);
    EXPECT_FALSE(group.IgnoresPassDistanceFor(pBig));
    // With every member detached there is no formation left to keep clear, and even the large
    // enemy is ignored again.
    for (NAI::CNavalControl* pMember : m_members)
        group.DetachMember(pMember);
    EXPECT_TRUE(group.IgnoresPassDistanceFor(pBig));
}

TEST_F(FormationTest, TheSavedStateComesBackWithItsMembers)
{
    TestGroup& group = MakeGroup();
    Join({-100.0f, 0.0f, -40.0f});
    NAI::CNavalControl* pB = Join({100.0f, 0.0f, -40.0f});
    ARRAY<float2> points;
    points.Add(float2(-150.0f, 10.0f));
    points.Add(float2(150.0f, 20.0f));
    group.SetCustomFormation(points);
    // One member is detached so that the saved member states are not all alike.
    group.DetachMember(pB);
    // PrepareSave comes before the transfer. The same state object is then turned to Load and read
    // by the same TransferState, and ResolveAfterLoad follows once the data is in.
    group.PrepareSave();
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    ASSERT_TRUE(group.TransferState(&saved));

    TestGroup copy(m_pLeader);
    saved.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(copy.TransferState(&saved));
    // The members' ships have no naval AI here: the group is restored
    // without them and its stations name no member.
    copy.ResolveAfterLoad();
    EXPECT_EQ(copy.GetCurrentFormation(), FormationType::Custom);
    EXPECT_FLOAT_EQ(copy.GetFormationNavalDistance(), group.GetFormationNavalDistance());
    // The custom points survive although no member came back to use them, while the member states
    // are emptied to match the member count of zero.
    ASSERT_EQ(copy.m_dCustomFormationPoints.GetSize(), 2u);
    EXPECT_FLOAT_EQ(copy.m_dCustomFormationPoints[1].y, 20.0f);
    EXPECT_EQ(copy.GetMemberCount(), 0u);
    EXPECT_EQ(copy.m_dChildsState.GetSize(), 0u);
    EXPECT_EQ(copy.GetNodeCount(), 0u);
}

} // namespace
