/*
 * Runs small real scenes to check which groups collide, how contacts and joint breaks reach the
 * signals, and what rays and overlaps find. Tests place box actors through the fixture, advance
 * the system by whole steps of 1/60 s and read positions, signal counts or query results back. The
 * ground slab used here has its top at y = 0.5, so a unit box at rest on it has its centre at y =
 * 1.0.
 */
#include "PhysicsFixture.h"

#include "physics/PhysJoint.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Shape.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using physicstest::PhysicsFixture;

// Masks from the collision table, one per group (bits 28..31 always set).
uint32_t MaskOf(std::initializer_list<int> groups)
{
    // The table leaves the top four bits set even for a group that collides with nothing, so they
    // are the starting value: MaskOf({1}) gives 0xF0000002.
    uint32_t dwMask = 0xF0000000u;
    for (int g : groups)
        dwMask |= 1u << g;
    return dwMask;
}

TEST_F(PhysicsFixture, CollisionMasksFollowTheGroupTable)
{
    struct Case {
        int nGroup;
        uint32_t dwMask;
    };
    // The relation is symmetric, so changing one pair means changing two rows: group 1 lists 5,
    // and the row of 5 has bit 1 set. A group need not collide with itself; 12 and 26 do not list
    // their own number.
    const Case cases[] = {
        {0, 0xF0000000u},
        {1, MaskOf({3, 4, 5, 12, 14, 18, 25, 26})},
        {2, MaskOf({3, 12, 18, 26})},
        {3, MaskOf({1, 2, 3, 4, 7, 8, 9, 10, 12, 14, 18, 22, 26})},
        {4, MaskOf({1, 3, 4, 7, 8, 10, 12, 14, 18, 22, 26})},
        {5, 0xF0000002u},
        {7, MaskOf({3, 4, 14, 18})},
        {8, MaskOf({3, 4, 12, 14, 18, 26})},
        {9, MaskOf({3, 12, 18, 26})},
        {10, MaskOf({3, 4, 12, 14, 18, 26})},
        {12, MaskOf({1, 2, 3, 4, 8, 9, 10, 22})},
        {14, MaskOf({1, 3, 4, 7, 8, 10, 14, 22})},
        {16, 0xF0000000u},
        {18, MaskOf({1, 2, 3, 4, 7, 8, 9, 10, 18, 22})},
        {22, MaskOf({3, 4, 12, 14, 18, 22, 26})},
        {25, MaskOf({1})},
        {26, MaskOf({1, 2, 3, 4, 8, 9, 10, 22})},
        {27, 0xF0000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nGroup);
        EXPECT_EQ(Api().GetCollisionMask(c.nGroup), c.dwMask);
    }
}

// A box dropped on a static box of another group rests on it only when the
// table lets the two groups collide.
TEST_F(PhysicsFixture, GroupTableDecidesRealContacts)
{
    struct Case {
        int nGround;
        int nFalling;
        bool bCollide;
    };
    // Groups 0 and 16 have empty rows, so nothing rests on them, not even group 3, which collides
    // with many others.
    const Case cases[] = {{3, 3, true}, {12, 2, true}, {3, 5, false}, {12, 7, false}, {0, 3, false}, {16, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nGround << "/" << c.nFalling);
        AddBoxActor(c.nGround, false, {0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f});
        CPhysActor* pBox = AddBoxActor(c.nFalling, true, {0.0f, 1.5f, 0.0f});
        // The box starts with its underside 0.5 above the slab. 90 steps are 1.5 s, enough to land
        // and settle, or to fall well past the slab when the groups ignore each other.
        RunSteps(90);
        const float fY = pBox->GetGlobalPoseSDK().Translation().y;
        if (c.bCollide)
            EXPECT_NEAR(fY, 1.0f, 0.1f);
        else
            EXPECT_LT(fY, -1.0f);
        // The same system serves every case, so the actors are removed here to keep the next pair
        // from meeting them.
        m_actors.clear();
    }
}

TEST_F(PhysicsFixture, IgnoredPairFallsThroughWhileOthersStillCollide)
{
    CPhysActor* pGround = AddBoxActor(3, false, {0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f});
    CPhysActor* pIgnored = AddBoxActor(3, true, {-2.0f, 1.5f, 0.0f});
    CPhysActor* pKept = AddBoxActor(3, true, {2.0f, 1.5f, 0.0f});
    // All three actors are in group 3, which collides with itself, so the group table alone would
    // stop both boxes. Any difference between them comes from the ignored pair.
    Api().IgnorePair(pIgnored, pGround);
    // The actors are asked for in the opposite order to the IgnorePair call, so the entry has to
    // hold for the pair either way round.
    EXPECT_TRUE(Api().GetScene()->isActorPairIgnored(*pGround->GetSDKActor(), *pIgnored->GetSDKActor()));
    EXPECT_FALSE(Api().GetScene()->isActorPairIgnored(*pGround->GetSDKActor(), *pKept->GetSDKActor()));
    RunSteps(90);
    EXPECT_LT(pIgnored->GetGlobalPoseSDK().Translation().y, -1.0f);
    EXPECT_NEAR(pKept->GetGlobalPoseSDK().Translation().y, 1.0f, 0.1f);
}

TEST_F(PhysicsFixture, GroupsOutsideTheTableAreRefusedWithALogLine)
{
    // Groups run from 0 to 27, and either argument can be the one refused: 28 is one too high as
    // the first, -1 too low as the second.
    Api().SetGroupCollision(28, 1, true);
    Api().SetGroupCollision(1, -1, true);
    EXPECT_TRUE(Logged("out of range"));
    EXPECT_FALSE(Api().GetGroupCollision(28, 1));
    // Group 0 collides with nothing by default but is a valid index, so its entry can be switched
    // on.
    Api().SetGroupCollision(0, 0, true);
    EXPECT_TRUE(Api().GetGroupCollision(0, 0));
}

TEST_F(PhysicsFixture, UnregisteringSwapsTheLastActorIntoThePlace)
{
    auto pFirst = std::make_unique<CPhysActor>(3, false, true);
    auto pSecond = std::make_unique<CPhysActor>(3, false, true);
    auto pThird = std::make_unique<CPhysActor>(3, false, true);
    ASSERT_EQ(Api().GetActorCount(), 3u);
    pFirst.reset();
    ASSERT_EQ(Api().GetActorCount(), 2u);
    // With the first of three gone, the third takes index 0 and the second stays at 1. An index
    // from GetActor therefore does not outlive the release of another actor.
    EXPECT_EQ(Api().GetActor(0), pThird.get());
    EXPECT_EQ(Api().GetActor(1), pSecond.get());
    EXPECT_FALSE(Api().IsRegistered(nullptr));
}

// Contacts arrive inside the step, before the post-step signal; a force a
// handler adds is held and applied once at that step's post-step.
TEST_F(PhysicsFixture, ContactHandlersRunInsideTheStepAndTheirForcesWait)
{
    std::vector<std::string> order;
    AddBoxActor(3, false, {0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f});
    // A start of 1.02 leaves a gap of 0.02 above the resting height, so the contact comes early in
    // the 30 steps.
    CPhysActor* pBox = AddBoxActor(3, true, {0.0f, 1.02f, 0.0f});
    int nContacts = 0;
    pBox->m_sigContact.connect([&](const PhysContactInfo& info) {
        order.push_back("contact");
        EXPECT_EQ(info.pActor, pBox);
        EXPECT_NE(info.pOther, nullptr);
        EXPECT_TRUE(pBox->IsLocked());
        // A box that stays on the slab could report contacts again; pushing on the first one alone
        // keeps the result down to a single force.
        if (nContacts++ == 0) {
            // The actor is locked while contacts are delivered, so the force goes into
            // m_vPendingForce. By the time the post-step handler below runs, the lock is off and
            // the pending force is back at zero.
            pBox->AddForce({0.0f, 600.0f, 0.0f});
            EXPECT_EQ(pBox->m_vPendingForce.y, 600.0f);
        }
    });
    Api().m_sigPostStep.connect([&](float) {
        order.push_back("post");
        EXPECT_FALSE(pBox->IsLocked());
        EXPECT_EQ(pBox->m_vPendingForce.y, 0.0f);
    });
    RunSteps(30);
    ASSERT_GE(nContacts, 1);
    const auto firstContact = std::find(order.begin(), order.end(), "contact");
    ASSERT_NE(firstContact, order.end());
    // The entry after the first contact has to be the post-step, so that step delivered one
    // contact call for the box, and delivered it before the signal.
    EXPECT_EQ(*(firstContact + 1), "post");
    // The held force took the box up after the step it was given in.
    RunSteps(1);
    EXPECT_GT(pBox->GetLinearVelocitySDK().y, 0.5f);
}

TEST_F(PhysicsFixture, ContactWithAnUnregisteredActorReachesTheSignalWithNull)
{
    rigid::ActorDesc ground;
    rigid::ShapeDesc slab;
    slab.type = rigid::ShapeType::Box;
    slab.dimensions = {5.0f, 0.5f, 5.0f};
    slab.group = 3;
    ground.group = 3;
    ground.shapes.push_back(slab);
    // This actor is made directly from a description and has no CPhysActor around it. The contact
    // still reaches the box, but with a null pOther, so a handler must check that pointer before
    // using it.
    rigid::Actor* pRaw = Api().CreateActor(ground);
    ASSERT_NE(pRaw, nullptr);
    CPhysActor* pBox = AddBoxActor(3, true, {0.0f, 1.02f, 0.0f});
    std::vector<CPhysActor*> others;
    pBox->m_sigContact.connect([&](const PhysContactInfo& info) { others.push_back(info.pOther); });
    RunSteps(10);
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others.front(), nullptr);
    // The fixture's TearDown clears wrapped actors, and this one is not among them, so the test
    // releases it itself.
    Api().ReleaseActor(pRaw);
}

TEST_F(PhysicsFixture, BreakableJointBreaksOnceWithOneSignal)
{
    CPhysActor* pAnchor = AddBoxActor(3, false, {0.0f, 10.0f, 0.0f});
    CPhysActor* pWeight = AddBoxActor(3, true, {0.0f, 8.0f, 0.0f});
    pWeight->GetSDKActor()->setMass(100.0f);
    CPhysJoint wrapper;
    // The first limit, 50, is far below the load that a mass of 100 puts on the joint, while 1e30
    // is out of reach, so the joint gives way under the weight itself.
    wrapper.Attach(Api().CreateBreakableFixedJoint({0.0f, 9.0f, 0.0f}, pAnchor, pWeight, {50.0f, 1e30f}));
    ASSERT_NE(wrapper.GetSDKJoint(), nullptr);
    int nActorSignals = 0;
    int nJointSignals = 0;
    pWeight->m_sigJointBreak.connect([&](const PhysJointBreakInfo& info) {
        ++nActorSignals;
        // The signal is sent from the weight's point of view, so the other actor is the anchor.
        EXPECT_EQ(info.pOther, pAnchor);
        EXPECT_GT(info.fImpulse, 0.0f);
    });
    wrapper.m_sigBreak.connect([&](const PhysJointBreakInfo&) { ++nJointSignals; });
    RunSteps(60);
    // The steps go on after the break, so a count of one also shows that the break is not reported
    // again.
    EXPECT_EQ(nActorSignals, 1);
    EXPECT_EQ(nJointSignals, 1);
    // The wrapper gives up its joint pointer on a break; code that keeps a wrapper has to expect
    // null from then on.
    EXPECT_EQ(wrapper.GetSDKJoint(), nullptr);
    EXPECT_LT(pWeight->GetGlobalPoseSDK().Translation().y, 7.0f);
}

TEST_F(PhysicsFixture, StrongJointHoldsAndNeverSignals)
{
    CPhysActor* pAnchor = AddBoxActor(3, false, {0.0f, 10.0f, 0.0f});
    CPhysActor* pWeight = AddBoxActor(3, true, {0.0f, 8.0f, 0.0f});
    CPhysJoint wrapper;
    // The layout matches the breaking test, but both limits are far above the load, so the weight
    // must still hang at y = 8 after a second.
    wrapper.Attach(Api().CreateBreakableFixedJoint({0.0f, 9.0f, 0.0f}, pAnchor, pWeight, {1e6f, 1e6f}));
    int nSignals = 0;
    pWeight->m_sigJointBreak.connect([&](const PhysJointBreakInfo&) { ++nSignals; });
    RunSteps(60);
    EXPECT_EQ(nSignals, 0);
    EXPECT_NE(wrapper.GetSDKJoint(), nullptr);
    EXPECT_NEAR(pWeight->GetGlobalPoseSDK().Translation().y, 8.0f, 0.05f);
}

TEST_F(PhysicsFixture, RaysHonourTheMaskAndTheDistance)
{
    CPhysActor* pNaval = AddBoxActor(3, false, {0.0f, 0.0f, 10.0f});
    CPhysActor* pPlane = Api().CreateGroundPlane(-5.0f);
    struct Case {
        float3 vDir;
        float fDistance;
        uint32_t dwMask;
        CPhysActor* pExpected;
    };
    const float3 vFwd{0.0f, 0.0f, 1.0f};
    const float3 vDown{0.0f, -1.0f, 0.0f};
    // The box's near face is at 10 - 0.5 = 9.5, so a ray of length 5 falls short. A zero or
    // negative length hits nothing, whatever the mask. The plane lies 5 below the origin and
    // answers to bit 16, which group 3's collision mask lacks.
    const Case cases[] = {
        {vFwd, 100.0f, 1u << 3, pNaval},
        {vFwd, 100.0f, ~(1u << 3), nullptr},
        {vFwd, 5.0f, 1u << 3, nullptr},
        {vFwd, 0.0f, 0xFFFFFFFFu, nullptr},
        {vFwd, -1.0f, 0xFFFFFFFFu, nullptr},
        {vDown, 100.0f, 1u << 16, pPlane},
        {vDown, 100.0f, Api().GetCollisionMask(3), nullptr},
        {vDown, 4.0f, 1u << 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vDir.y << " " << c.fDistance << " " << c.dwMask);
        rigid::RaycastHit hit;
        EXPECT_EQ(Api().RaycastClosest({0.0f, 0.0f, 0.0f}, c.vDir, c.fDistance, c.dwMask, hit), c.pExpected);
        if (c.pExpected == pNaval)
            EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        if (c.pExpected == pPlane) {
            EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
            EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-4f);
        }
    }
}

TEST_F(PhysicsFixture, SphereOverlapsHonourTheMaskAndTheLimit)
{
    // Three boxes stand 10 from the origin, so their near faces are at 9.5: a radius of 12 reaches
    // them all and a radius of 5 none.
    AddBoxActor(3, false, {0.0f, 0.0f, 10.0f});
    AddBoxActor(3, true, {0.0f, 0.0f, -10.0f});
    AddBoxActor(5, false, {10.0f, 0.0f, 0.0f});
    struct Case {
        float fRadius;
        uint32_t dwMask;
        uint32_t dwLimit;
        uint32_t dwFound;
    };
    // The limit caps the result even when more shapes match: the two boxes of group 3 give 1 under
    // a limit of 1. An empty mask finds nothing.
    const Case cases[] = {
        {12.0f, 1u << 3, UINT32_MAX, 2}, {12.0f, 1u << 3, 1, 1}, {12.0f, (1u << 3) | (1u << 5), UINT32_MAX, 3},
        {12.0f, 1u << 5, 1, 1},          {12.0f, 1u << 7, UINT32_MAX, 0}, {12.0f, 0, UINT32_MAX, 0},
        {5.0f, 0xFFFFFFFFu, UINT32_MAX, 0},
    };
    std::vector<rigid::Shape*> shapes;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fRadius << " " << c.dwMask << " " << c.dwLimit);
        EXPECT_EQ(Api().GetScene()->overlapSphereShapes({0.0f, 0.0f, 0.0f}, c.fRadius, c.dwMask, shapes, c.dwLimit),
                  c.dwFound);
        // The vector is reused from case to case, so each query has to replace its contents and
        // not append to them.
        EXPECT_EQ(shapes.size(), c.dwFound);
        for (const rigid::Shape* pShape : shapes)
            EXPECT_NE(c.dwMask & (1u << pShape->getGroup()), 0u);
        const rigid::Vec3 p0{-1.0f, 0.0f, 0.0f}, p1{1.0f, 0.0f, 0.0f};
        // The capsule's axis runs from x = -1 to 1, and its radius is one less, so along x it
        // reaches as far as the sphere: 1 + 11 = 12. Along z it reaches 11, still past the faces
        // at 9.5, so the counts agree.
        EXPECT_EQ(Api().GetScene()->overlapCapsuleShapes(p0, p1, c.fRadius - 1.0f, c.dwMask, shapes, c.dwLimit),
                  c.dwFound);
    }
}

TEST_F(PhysicsFixture, PlaceholderSphereOfAStaticActorCollidesWithNothing)
{
    auto pStatic = std::make_unique<CPhysActor>(3, false, false);
    // An actor given no shape of its own holds one sphere of radius 2. It is put in group 0
    // although the actor was made for group 3, which is why the falling box passes through it.
    ASSERT_EQ(pStatic->GetSDKActor()->getNbShapes(), 1u);
    EXPECT_EQ(pStatic->GetSDKActor()->getShape(0)->getGroup(), 0);
    EXPECT_FLOAT_EQ(pStatic->GetSDKActor()->getShape(0)->getRadius(), 2.0f);
    CPhysActor* pBox = AddBoxActor(3, true, {0.0f, 3.0f, 0.0f});
    RunSteps(60);
    EXPECT_LT(pBox->GetGlobalPoseSDK().Translation().y, -1.0f);
}

TEST_F(PhysicsFixture, InitLogsAndReleaseForgetsTheScene)
{
    EXPECT_TRUE(Logged("Physics initialized"));
    // After Release the clock is back at -1, the value of a system that has not stepped, and a
    // raycast or a Step without a scene has to return quietly. TearDown then destroys the released
    // instance.
    Api().Release();
    EXPECT_FALSE(Api().IsInitialized());
    EXPECT_EQ(Api().GetScene(), nullptr);
    EXPECT_EQ(Api().GetClock(), -1.0f);
    rigid::RaycastHit hit;
    EXPECT_EQ(Api().RaycastClosest({}, {0, 0, 1}, 10.0f, ~0u, hit), nullptr);
    Api().Step(1.0f);
}

} // namespace
