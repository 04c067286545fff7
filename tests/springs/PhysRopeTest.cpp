// Ropes on the rigid-body physics: their set-up, the joints that fasten
// them, how they hang and break, freezing, rebuilding and the tube.
#include "springs/CPhysRope.h"

#include "config/FrameValues.h"
#include "edax/FieldName.h"
#include "physics/PhysActor.h"
#include "physics/PhysJoint.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Joint.h"

#include "AllocationCounter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Each test gets a fresh physics instance and a frame record it may overwrite. Bodies and ropes
// are made through the fixture, which owns them, so a test can hold plain references until
// TearDown.
class PhysRopeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The frame record is shared by the whole process, so a copy is kept here and put back by
        // TearDown, or the values below would reach later tests.
        m_saved = CurrentFrame();
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 1.0f;
        // An instance left by another test could still hold actors or a later time, so it is
        // dropped before Init.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
    }
    void TearDown() override
    {
        // Ropes go first because their joints refer to the bodies, and both go before the physics
        // instance that holds their actors.
        m_ropes.clear();
        m_bodies.clear();
        PhysicsAPI::DestroyInstance();
        CurrentFrame() = m_saved;
    }

    CPhysRope& Rope()
    {
        // The list holds pointers, so a returned rope keeps its address when the list grows. The
        // same goes for the bodies.
        m_ropes.push_back(std::make_unique<CPhysRope>());
        return *m_ropes.back();
    }
    // A ball of the mass at the point; static when the mass is 0.
    CPhysActor& Body(const float3& at, float fMass)
    {
        m_bodies.push_back(std::make_unique<CPhysActor>(3, false, fMass > 0.0f));
        CPhysActor& body = *m_bodies.back();
        // A static body gets neither shape nor mass here: it merely serves as a fixed point to tie
        // a rope to.
        if (fMass > 0.0f) {
            body.CreateSphereShape(float3{}, 0.2f);
            body.SetMass(fMass, true);
        }
        body.SetGlobalPosition(at);
        return body;
    }
    void Run(float fSeconds, const std::function<void()>& afterStep = {})
    {
        PhysicsAPI& api = PhysicsAPI::Instance();
        for (float t = 0.0f; t < fSeconds; t += api.GetStep()) {
            // Step is given the absolute time, not a difference. m_fTime is kept between calls of
            // Run, so a second Run goes on where the first ended and time never moves back.
            m_fTime += api.GetStep();
            api.Step(m_fTime);
            if (afterStep)
                afterStep();
        }
    }
    static uint32_t Segments(const CPhysRope& rope) { return rope.GetPhysModel()->GetActorCount(); }

    FrameValues m_saved;
    float m_fTime = 1.0f;
    std::vector<std::unique_ptr<CPhysActor>> m_bodies;
    // Declared after the bodies, and members are destroyed in reverse order, so the ropes would go
    // first even without TearDown.
    std::vector<std::unique_ptr<CPhysRope>> m_ropes;
};

TEST_F(PhysRopeTest, SetupAndConnectMakeTheSegmentsAndTheDistanceJoint)
{
    CPhysRope& rope = Rope();
    EXPECT_STREQ(rope.GetName().c_str(), "phys_rope");
    EXPECT_EQ(rope.GetExplosionModifier(), CPhysRope::kExplosionModifier);
    EXPECT_EQ(rope.GetPhysModel()->m_nCollisionGroup, CPhysRope::kRopeGroup);
    EXPECT_EQ(rope.GetFirstActor(), nullptr);

    // The arguments, as the checks below use them: 0.2 for the mass, the twist limits in degrees,
    // the length 5, the radius 0.04, and the number of segments as a float.
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 5.0f, 0.04f, 10.0f);
    ASSERT_EQ(Segments(rope), 10u);
    // Ten segments over a length of 5 give 0.5 each. Joints sit between neighbours, hence 9, while
    // the frames mark both ends of the chain, hence 11.
    EXPECT_FLOAT_EQ(rope.m_fSegmentLength, 0.5f);
    EXPECT_EQ(rope.m_vecSegmentJoints.GetSize(), 9u);
    EXPECT_EQ(rope.m_vecFrames.GetSize(), 11u);
    for (uint32_t i = 0; i < 10; ++i) {
        const CPhysActor& segment = *rope.GetPhysModel()->GetActor(i);
        // The mass of a segment is 0.2 times its length of 0.5, which is 0.1. The radius has no
        // part in it.
        EXPECT_NEAR(segment.GetMass(), 0.1f, 1e-6f);
        EXPECT_NEAR(segment.GetGlobalPosition().y, 0.5f * float(i), 1e-5f) << "laid along +y";
        // Collisions off: the segment touches nothing.
        EXPECT_TRUE(segment.GetSDKActor()->readActorFlag(rigid::ActorDisableCollision));
    }
    EXPECT_EQ(rope.GetLastActor(), rope.GetPhysModel()->GetActor(9));

    // The bodies are 5 apart, the same as the rope's length, so the distance joint's maximum of 5
    // fits both measures.
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({5.0f, 10.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, 1000.0f));
    ASSERT_NE(rope.m_pDistanceJoint, nullptr);
    const rigid::JointDesc& distance = rope.m_pDistanceJoint->getDesc();
    EXPECT_EQ(distance.type, rigid::JointType::Distance);
    EXPECT_FLOAT_EQ(distance.maxDistance, 5.0f);
    EXPECT_EQ(distance.spring, 1000.0f);
    EXPECT_EQ(distance.damping, 100.0f);
    EXPECT_EQ(distance.distanceFlags, 5u);
    EXPECT_EQ(distance.jointFlags, 1u) << "the two bodies still collide";
    ASSERT_TRUE(rope.m_pEndJointA && rope.m_pEndJointA->GetSDKJoint());
    ASSERT_TRUE(rope.m_pEndJointB && rope.m_pEndJointB->GetSDKJoint());
    // An end joint takes the body as actor 0 and the rope's segment as actor 1. Joint A is checked
    // by its body and joint B by its segment.
    EXPECT_EQ(rope.m_pEndJointA->GetSDKJoint()->getActor(0), a.GetSDKActor());
    EXPECT_EQ(rope.m_pEndJointB->GetSDKJoint()->getActor(1), rope.GetLastActor()->GetSDKActor());
}

TEST_F(PhysRopeTest, SegmentJointsAndCollisionFollowTheSwitches)
{
    // Collision is switched opposite to the limits, so two rounds cover both states of both
    // switches and show that neither depends on the other.
    for (int32_t limits : {0, 1}) {
        SCOPED_TRACE(limits);
        CPhysRope& rope = Rope();
        rope.Setup(0.2f, float2{-20.0f, 20.0f}, 5.0f, 0.04f, 4.0f);
        // Setup has already built the chain, so the switches are written afterwards and Rebuild
        // makes the actors and joints again with the new values.
        rope.m_bUseJointLimits = limits;
        rope.m_bEnableCollision = 1 - limits;
        rope.Rebuild();
        ASSERT_EQ(rope.m_vecSegmentJoints.GetSize(), 3u);
        const rigid::JointDesc& joint = rope.m_vecSegmentJoints[0]->getDesc();
        EXPECT_EQ(joint.type, rigid::JointType::Spherical);
        EXPECT_EQ(joint.actors[0], rope.GetPhysModel()->GetActor(0)->GetSDKActor()) << "the previous segment first";
        EXPECT_EQ(rope.GetPhysModel()->GetActor(2)->GetSDKActor()->readActorFlag(rigid::ActorDisableCollision),
                  limits == 1);
        // Without limits the flags are zero, and the limit and spring values are left unchecked.
        if (!limits) {
            EXPECT_EQ(joint.sphericalFlags, 0u);
            continue;
        }
        EXPECT_EQ(joint.sphericalFlags, 15u);
        // The limits are given in degrees and reach the joint in radians: 20 * pi / 180 is about
        // 0.34907.
        EXPECT_NEAR(joint.twistLimitLow.value, -0.3490656f, 1e-6f);
        EXPECT_NEAR(joint.twistLimitHigh.value, 0.3490656f, 1e-6f);
        // This is about 60 degrees. It is not among the arguments of Setup, so it comes from the
        // rope's own swing limit.
        EXPECT_NEAR(joint.swing1Limit.value, 1.0471967f, 1e-6f);
        EXPECT_EQ(joint.twistSpring.spring, 500.0f);
        EXPECT_EQ(joint.swingSpring.damping, 0.5f);
    }
}

TEST_F(PhysRopeTest, ConnectLaysTheSegmentsFromAnchorToAnchorInAnUprightFrame)
{
    // The vector (1, 2, 2) has length 3, since 1 + 4 + 4 = 9, so dividing by 3 gives a unit
    // direction that lies along no axis.
    const float3 diagonal = float3{1.0f, 2.0f, 2.0f} / 3.0f;
    const struct {
        float3 dir;
        float length;
    } cases[] = {{{0, 1, 0}, 2.0f}, {{1, 0, 0}, 2.0f}, {{0, 0, -1}, 3.0f}, {diagonal, 3.0f}, {{0, 0, 0}, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CPhysRope& rope = Rope();
        // The last case asks for a rope of length 0, so the segment length is 0 as well and the
        // direction cannot be found by dividing by the length.
        rope.Setup(0.2f, float2{-20.0f, 20.0f}, c.length, 0.04f, 4.0f);
        const float3 WA{1.0f, 5.0f, -2.0f};
        // The body sits 0.5 below WA and its anchor 0.5 above its origin. The rope starts at WA
        // only if Connect carries the local anchor through the body's pose.
        CPhysActor& a = Body(WA - float3{0.0f, 0.5f, 0.0f}, 0.0f);
        CPhysActor& b = Body(WA + c.dir * c.length, 2.0f);
        ASSERT_TRUE(rope.Connect(&a, float3{0.0f, 0.5f, 0.0f}, &b, float3{}, 100.0f));
        EXPECT_NEAR(rope.m_pDistanceJoint->getDesc().maxDistance, c.length, 1e-5f);
        const float4x3 first = rope.GetFirstActor()->GetGlobalPose();
        // An orthonormal frame whose second row is the rope's direction; the
        // identity for anchors that coincide.
        const float3 up = c.length > 0.0f ? c.dir : float3{0, 1, 0};
        EXPECT_NEAR(Length(first.Row(1) - up), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(first.Row(0), first.Row(1)), 0.0f, 1e-5f);
        EXPECT_NEAR(Length(first.Row(0)), 1.0f, 1e-5f);
        // The cross product fixes the handedness: a mirrored frame would pass the length and
        // right-angle checks above but fail here.
        EXPECT_NEAR(Length(Cross(first.Row(0), first.Row(1)) - first.Row(2)), 0.0f, 1e-5f);
        // Segment origins lie at quarters of the length. With length 3, segment 2 starts 1.5 from
        // WA; with length 0 the four of them lie on WA.
        for (uint32_t i = 0; i < 4; ++i) {
            const float3 at = rope.GetPhysModel()->GetActor(i)->GetGlobalPosition();
            EXPECT_NEAR(Length(at - (WA + c.dir * (c.length * 0.25f * float(i)))), 0.0f, 1e-4f) << i;
        }
    }
}

TEST_F(PhysRopeTest, ConnectRefusesAMissingEndOrAnAnchorThatIsNoNumber)
{
    testsupport::LogCapture log;
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 2.0f, 0.04f, 3.0f);
    CPhysActor& a = Body({0.0f, 0.0f, 0.0f}, 1.0f);
    // Either end may be missing, or both. The pairs with one valid body matter most, as a joint
    // could already have been made for that end.
    CPhysActor* ends[][2] = {{nullptr, &a}, {&a, nullptr}, {nullptr, nullptr}};
    for (auto& pair : ends) {
        EXPECT_FALSE(rope.Connect(pair[0], float3{}, pair[1], float3{}, 10.0f));
        // A refused Connect leaves no joint behind, not even at the end whose body was given.
        EXPECT_FALSE(rope.m_pEndJointA || rope.m_pEndJointB || rope.m_pDistanceJoint);
    }
    EXPECT_TRUE(log.Contains("has no physics actor"));
    CPhysActor& b = Body({0.0f, 2.0f, 0.0f}, 1.0f);
    // Both bodies are valid here, so the refusal can come from the anchor alone.
    EXPECT_FALSE(rope.Connect(&a, float3{std::nanf(""), 0.0f, 0.0f}, &b, float3{}, 10.0f));
    EXPECT_TRUE(log.Contains("an anchor is not a number"));
    // A spring that is no number holds the bodies without one.
    EXPECT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, std::nanf("")));
    EXPECT_EQ(rope.m_pDistanceJoint->getDesc().spring, 0.0f);
    // Both ends on one body hang the rope but hold no distance.
    EXPECT_TRUE(rope.Connect(&a, float3{}, &a, float3{1.0f, 0.0f, 0.0f}, 10.0f));
    EXPECT_TRUE(rope.m_pEndJointA && rope.m_pEndJointB);
    EXPECT_EQ(rope.m_pDistanceJoint, nullptr);
    // Nothing is checked afterwards. The steps show that the solver can run with a rope whose two
    // ends hang on the same body.
    Run(0.2f);
}

TEST_F(PhysRopeTest, AHangingBodyStaysWithinTheRopesLength)
{
    // A ball tied 3 m sideways from a fixed point swings down on the rope.
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 3.0f, 0.04f, 6.0f);
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({3.0f, 10.0f, 0.0f}, 2.0f);
    // The spring is a thousand times the ball's weight: 19.6 / 19600 is a stretch of about 1 mm at
    // rest. A softer spring would let the ball swing past the bound checked below.
    ASSERT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, 2.0f * 9.8f * 1000.0f));
    float fLongest = 0.0f;
    // The largest distance is taken after each step, so a brief overshoot in mid-swing counts too,
    // not just the final position.
    Run(3.0f, [&] { fLongest = std::max(fLongest, Length(b.GetGlobalPosition() - a.GetGlobalPosition())); });
    // Three percent of slack allows up to 3.09 for the pull of the swing on top of the resting
    // stretch.
    EXPECT_LT(fLongest, 3.0f * 1.03f);
    // The ball starts at height 10 and can reach about 7 at the lowest, so a height below 8 shows
    // it has really swung down.
    EXPECT_LT(b.GetGlobalPosition().y, 8.0f) << "it fell and swings";
    // The rope's segments follow: the last one ends near the ball.
    rope.Update(float4x3::Identity());
    // Six segments have frames 0 to 6, and the last marks the free end of the last segment. The
    // frames are renewed by Update, not by the physics steps, so Update has to come first.
    EXPECT_LT(Length(rope.m_vecFrames[6].Translation() - b.GetGlobalPosition()), 0.3f);
    EXPECT_FALSE(rope.m_bBroken);
}

TEST_F(PhysRopeTest, ABreakingEndSetsOnlyTheBrokenFlag)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 3.0f, 0.04f, 4.0f);
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({0.0f, 7.0f, 0.0f}, 5.0f);
    ASSERT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, 1000.0f));
    // The end at the hanging ball gives way under its weight.
    rope.m_pEndJointB->GetSDKJoint()->setBreakable(1.0f, 1.0f);
    // The thresholds belong to the SDK joint that Connect made, so they could be set only after
    // it. The break itself happens during these steps.
    Run(0.5f);
    EXPECT_TRUE(rope.m_bBroken);
    ASSERT_TRUE(rope.m_pEndJointB);
    // The wrapper object outlives the break but its SDK joint is gone. Code that uses an end joint
    // must therefore test both pointers.
    EXPECT_EQ(rope.m_pEndJointB->GetSDKJoint(), nullptr);
    EXPECT_NE(rope.m_pEndJointA->GetSDKJoint(), nullptr) << "the other end holds";
    // The distance joint is separate from the chain, so it still ties the two bodies after an end
    // has given way.
    EXPECT_NE(rope.m_pDistanceJoint, nullptr);
    EXPECT_EQ(Segments(rope), 4u);
    // Disconnect has to cope with an end whose SDK joint has already gone.
    rope.Disconnect();
    EXPECT_FALSE(rope.m_pEndJointA || rope.m_pEndJointB || rope.m_pDistanceJoint);
}

TEST_F(PhysRopeTest, AFrozenRopeKeepsItsShapeAndFollowsItsObject)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 2.0f, 0.04f, 4.0f);
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({2.0f, 10.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, 1000.0f));
    Run(0.5f);
    // Freeze removes the segments, so the frames are brought up to date first. They are the shape
    // the frozen rope is compared with.
    rope.Update(float4x3::Identity());
    ARRAY<float4x3> shape = rope.m_vecFrames;
    rope.Freeze();
    EXPECT_TRUE(rope.IsFrozen());
    EXPECT_EQ(Segments(rope), 0u);
    EXPECT_EQ(rope.m_vecSegmentJoints.GetSize(), 0u);
    EXPECT_FALSE(rope.m_pEndJointA || rope.m_pEndJointB);
    EXPECT_NE(rope.m_pDistanceJoint, nullptr) << "the distance joint stays";
    // A second Freeze on a rope without segments must leave the kept shape alone; the comparison
    // below would show a change.
    rope.Freeze();

    // A pure shift, so each frame should move by exactly (4, 0, -1): a start at (0, 10, 0) comes
    // to (4, 10, -1).
    rope.SetLocalMatrix(float4x3{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, -1}});
    Run(0.2f);
    rope.Update(float4x3::Identity());
    for (uint32_t i = 0; i < shape.GetSize(); ++i)
        EXPECT_NEAR(Length(rope.m_vecFrames[i].Translation() - (shape[i].Translation() + float3{4, 0, -1})), 0.0f,
                    1e-4f);

    // Rebuild is the way out of the frozen state: it makes the segments anew and clears the flag.
    rope.Rebuild();
    EXPECT_FALSE(rope.IsFrozen());
    EXPECT_EQ(Segments(rope), 4u);
}

TEST_F(PhysRopeTest, RebuildingKeepsOneSetAndRenewsTheTube)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 2.0f, 0.04f, 4.0f);
    // The count covers the whole physics instance, so old segments that a Rebuild left behind
    // would show here even if the rope's own model had forgotten them.
    const uint32_t nActors = PhysicsAPI::Instance().GetActorCount();
    rope.Rebuild();
    rope.Rebuild();
    EXPECT_EQ(Segments(rope), 4u);
    EXPECT_EQ(rope.m_vecSegmentJoints.GetSize(), 3u);
    EXPECT_EQ(PhysicsAPI::Instance().GetActorCount(), nActors);

    // Written straight to the fields, these take effect at the next Rebuild, which renews the tube
    // along with the chain.
    rope.m_segments = 6;
    rope.m_sectors = 5;
    rope.Rebuild();
    EXPECT_EQ(Segments(rope), 6u);
    // Six segments have seven rings of five corners, 35 vertices. Each segment has five sides of
    // two triangles, so 6 * 5 * 6 = 180 indices.
    EXPECT_EQ(rope.m_nVertices, 7u * 5u);
    EXPECT_EQ(rope.m_nIndices, 6u * 5u * 6u);
    EXPECT_EQ(rope.m_vecFrames.GetSize(), 7u);
}

TEST_F(PhysRopeTest, RemovedSegmentsAreMadeAndHungAgain)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.5f, float2{-20.0f, 20.0f}, 3.0f, 0.02f, 3.0f);
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({0.0f, 7.0f, 0.0f}, 1.0f);
    for (int round = 0; round < 2; ++round) {
        // The moving body is end A this time. Connect is needed in each round because
        // RemoveSegments takes the end joints away with the segments.
        ASSERT_TRUE(rope.Connect(&b, float3{}, &a, float3{}, 100000.0f));
        Run(0.3f);
        rope.RemoveSegments();
        EXPECT_FALSE(rope.HasSegments());
        EXPECT_FALSE(rope.m_pEndJointA || rope.m_pEndJointB);
        EXPECT_EQ(rope.m_vecSegmentJoints.GetSize(), 0u);
        // The physics steps on while the rope has no segments, so anything still pointing at the
        // removed actors would be touched here.
        Run(0.1f);
        // The count and density come from the rope itself, and the radius is the one given to
        // Setup, so the new chain equals the old one.
        rope.CreateSegments(rope.m_segments, 0.02f, rope.m_density);
        EXPECT_EQ(Segments(rope), 3u);
    }
    ASSERT_TRUE(rope.Connect(&b, float3{}, &a, float3{}, 100000.0f));
    Run(1.0f);
    // Untied, the body would fall about 4.9 in this second and end nearly 8 away, so 3.1 shows
    // that the new connection holds it.
    EXPECT_LT(Length(b.GetGlobalPosition() - a.GetGlobalPosition()), 3.1f);
}

TEST_F(PhysRopeTest, TheTubeHasARingPerSegmentEndAndUnrepeatedCorners)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 2.0f, 0.1f, 4.0f);
    // Four segments have five rings, and the default of three corners each makes 15 vertices.
    ASSERT_EQ(rope.m_nVertices, 15u);
    // The corners run from 0 to 1 inclusive, so u is the corner's number divided by the sector
    // count less one.
    const float expectedU[3] = {0.0f, 0.5f, 1.0f};
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(rope.m_pVertices[j].u, expectedU[j]);
        // The stored vertices are relative to the centre of their ring, so their distance from the
        // origin is the radius itself.
        EXPECT_NEAR(Length(rope.m_pVertices[j].vcPosition), 0.1f, 1e-6f);
        EXPECT_NEAR(Length(rope.m_pVertices[j].vcNormal), 1.0f, 1e-6f);
    }
    EXPECT_EQ(rope.m_pVertices[14].v, 1.0f);
    // The first quad, and the last corner wrapping round to the first.
    const uint16_t firstQuad[6] = {0, 3, 1, 1, 3, 4};
    // With three corners per ring, 0 and 1 lie on the first ring and 3 and 4 above them on the
    // second. The two triangles share the edge from 3 to 1.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(rope.m_pIndices[size_t(k)], firstQuad[k]);
    // The third side starts at index 12, after two sides of six. It joins corner 2 back to corner
    // 0, and 5 to 3, instead of using a doubled seam vertex.
    const uint16_t wrap[6] = {2, 5, 0, 0, 5, 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(rope.m_pIndices[size_t(12 + k)], wrap[k]);

    // The last ring lies one segment beyond the last segment's origin.
    rope.Update(float4x3::Identity());
    EXPECT_EQ(rope.m_vecFrames.GetSize(), 5u);
    // The rope is tied to nothing and still lies along +y. The last segment starts at 1.5 and is
    // 0.5 long, so its end is at 2.
    EXPECT_NEAR(Length(rope.m_vecFrames[4].Translation() - float3{0.0f, 2.0f, 0.0f}), 0.0f, 1e-4f);
}

TEST_F(PhysRopeTest, CountsThatWouldDivideByZeroOrOverflowTheIndicesAreRaisedOrBounded)
{
    testsupport::LogCapture log;
    // Two sectors are the least because u divides by the sectors less one, and one segment because
    // the length is divided by the count. The upper bound keeps the vertices within 16-bit
    // indices: with 3 sectors, 65535 / 3 is 21845 rings, which is 21844 segments.
    const struct {
        const char* sectors;
        const char* segments;
        uint32_t expectedSectors;
        uint32_t expectedSegments;
    } cases[] = {{"1", "0", 2, 1}, {"3", "70000", 3, 21844}, {"0", "4", 2, 4}, {"4", "10", 4, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        CPhysRope& rope = Rope();
        rope.LoadFromString((std::string("<?xml version=\"1.0\"?>\n<root><") + FieldNameToCaption("m_sectors").c_str() +
                             " val=\"" + c.sectors + "\"/><" + FieldNameToCaption("m_segments").c_str() + " val=\"" +
                             c.segments + "\"/></root>")
                                .c_str());
        EXPECT_EQ(rope.m_sectors, c.expectedSectors);
        EXPECT_EQ(rope.m_segments, c.expectedSegments);
        EXPECT_LE((rope.m_segments + 1) * rope.m_sectors, 65535u);
        EXPECT_EQ(Segments(rope), 0u) << "reading builds nothing";
    }
    EXPECT_TRUE(log.Contains("taken as"));

    CPhysRope& rope = Rope();
    rope.m_radius = 0.1f;
    // BuildMesh applies the lower bounds itself, not just the reading of a description. The least
    // tube has two rings of two corners, 4 vertices, and two sides of six indices, 12.
    rope.BuildMesh(1, 0);
    EXPECT_EQ(rope.m_nVertices, 4u);
    EXPECT_EQ(rope.m_nIndices, 12u);
    // Setup takes the count as a float: 2.9 is cut to 2, while zero, negative values and NaN
    // become 1, which keeps the segment length finite.
    for (float count : {0.0f, -3.0f, std::nanf(""), 2.9f}) {
        rope.Setup(0.2f, float2{-20.0f, 20.0f}, 1.0f, 0.04f, count);
        EXPECT_EQ(rope.m_segments, count == 2.9f ? 2u : 1u);
        EXPECT_TRUE(std::isfinite(rope.m_fSegmentLength));
    }
}

TEST_F(PhysRopeTest, DescriptionsReadEveryFieldWithoutBuilding)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<root>";
    // Numbers as a "val" attribute, vectors as "x" and "y" children, texts as
    // the text.
    const std::pair<const char*, const char*> fields[] = {
        {"m_segments", " val=\"7\"/>"},        {"m_sectors", " val=\"5\"/>"},
        {"m_length", " val=\"4.5\"/>"},        {"m_sTexture", ">/A.dds</"},
        {"m_sMaterial", ">lit</"},              {"m_density", " val=\"0.3\"/>"},
        {"m_radius", " val=\"0.05\"/>"},       {"m_breakForce", " val=\"10\"/>"},
        {"m_breakTorque", " val=\"11\"/>"},    {"m_bUseJointLimits", " val=\"1\"/>"},
        {"m_twistLimit", "><x val=\"-5\"/><y val=\"6\"/></"}, {"m_swingLimit", " val=\"45\"/>"},
        {"m_spring", " val=\"200\"/>"},        {"m_damper", " val=\"0.25\"/>"},
        {"m_bEnableCollision", " val=\"1\"/>"}};
    // The second text of an entry continues the opening tag. Entries with a value attribute close
    // themselves; those starting with a bracket carry content and stop before the closing name,
    // which is added here.
    for (const auto& [member, rest] : fields) {
        const std::string name = FieldNameToCaption(member).c_str();
        xml += "<" + name + rest;
        if (rest[0] == '>')
            xml += name + ">";
    }
    xml += "</root>";
    CPhysRope& rope = Rope();
    rope.LoadFromString(xml.c_str());
    EXPECT_EQ(rope.m_segments, 7u);
    EXPECT_EQ(rope.m_sectors, 5u);
    EXPECT_EQ(rope.m_length, 4.5f);
    EXPECT_STREQ(rope.m_sTexture.c_str(), "/A.dds");
    EXPECT_STREQ(rope.m_sMaterial.c_str(), "lit");
    EXPECT_EQ(rope.m_density, 0.3f);
    EXPECT_EQ(rope.m_radius, 0.05f);
    EXPECT_EQ(rope.m_breakForce, 10.0f);
    EXPECT_EQ(rope.m_breakTorque, 11.0f);
    EXPECT_EQ(rope.m_bUseJointLimits, 1);
    EXPECT_EQ(rope.m_twistLimit.x, -5.0f);
    EXPECT_EQ(rope.m_twistLimit.y, 6.0f);
    EXPECT_EQ(rope.m_swingLimit, 45.0f);
    EXPECT_EQ(rope.m_spring, 200.0f);
    EXPECT_EQ(rope.m_damper, 0.25f);
    EXPECT_EQ(rope.m_bEnableCollision, 1);
    // Reading fills the fields and stops there, so a loaded rope has no actors until something
    // builds it.
    EXPECT_FALSE(rope.HasSegments());
}

TEST_F(PhysRopeTest, WithoutAPhysicsSceneNoJointIsKeptAndNothingIsFastened)
{
    // This undoes what SetUp prepared, and it must come before the rope and bodies are made so
    // that they never see a scene.
    PhysicsAPI::DestroyInstance();
    testsupport::LogCapture log;
    CPhysRope& rope = Rope();
    // Segments can be made without a scene but joints cannot, so the chain has four actors and an
    // empty joint list.
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 2.0f, 0.04f, 4.0f);
    EXPECT_EQ(Segments(rope), 4u);
    EXPECT_EQ(rope.m_vecSegmentJoints.GetSize(), 0u) << "joints that cannot be made stay out of the list";
    CPhysActor& a = Body({0.0f, 0.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({2.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_FALSE(rope.Connect(&a, float3{}, &b, float3{}, 10.0f));
    // These calls must get through with a rope that has segments but no joints, and Rebuild must
    // still bring back four segments after Freeze has removed them.
    rope.Update(float4x3::Identity());
    rope.Freeze();
    rope.Rebuild();
    EXPECT_EQ(Segments(rope), 4u);
}

TEST_F(PhysRopeTest, AHangingRopesFrameAllocatesNothing)
{
    CPhysRope& rope = Rope();
    rope.Setup(0.2f, float2{-20.0f, 20.0f}, 3.0f, 0.04f, 6.0f);
    CPhysActor& a = Body({0.0f, 10.0f, 0.0f}, 0.0f);
    CPhysActor& b = Body({3.0f, 10.0f, 0.0f}, 2.0f);
    ASSERT_TRUE(rope.Connect(&a, float3{}, &b, float3{}, 1000.0f));
    // The caller supplies the tube's memory, one entry per vertex, so it is allocated before
    // counting starts.
    std::vector<CPhysRope::Vertex> tube(rope.m_nVertices);
    Run(0.1f);
    // A first Update and FillTube run outside the window, so buffers that grow on first use are
    // not counted against the later frames.
    rope.Update(float4x3::Identity());
    rope.FillTube(tube.data());
    // The frames and the tube as the game draws them, frame after frame.
    testsupport::AllocationWindow window;
    for (int frame = 0; frame < 5; ++frame) {
        rope.Update(float4x3::Identity());
        rope.FillTube(tube.data());
    }
    EXPECT_EQ(window.Stop(), 0);
    // FillTube places the vertices round the rope's frames, unlike the stored ones, which are
    // relative to their ring. The distance to the first frame is thus the radius.
    EXPECT_NEAR(Length(tube[0].vcPosition - rope.m_vecFrames[0].Translation()), 0.04f, 1e-4f)
        << "the first ring round the first frame";
}

} // namespace
