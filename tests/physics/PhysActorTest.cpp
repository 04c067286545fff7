/*
 * Checks the physics actor through short simulations: contacts and triggers, forces held during a
 * step, interpolation between steps, level keeping, water meshes of shapes, and saving. Most tests
 * build an actor, set its fields or velocity, call RunSteps and read the result. Getters ending in
 * SDK give the simulation's own value, while the plain position, pose and linear velocity getters
 * can blend the last two steps, so tests of a step's direct effect use the SDK ones. Handlers
 * connected to the actor's signals run inside RunSteps and report through captured locals.
 */
#include "PhysicsFixture.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "physics/BoxShape.h"
#include "physics/BuoyancyMesh.h"
#include "physics/CapsuleShape.h"
#include "physics/PVQRecords.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysShape.h"
#include "physics/WaterMesh.h"
#include "physics/WaterSeam.h"
#include "platform/rigid/Shape.h"
#include "TestWater.h"

#include <cmath>

namespace {

using physicstest::PhysicsFixture;
using physicstest::TestWater;

PVQ::Shape BoxDesc(const float3& vHalf, const float3& vPos = {}, int nFlags = 1)
{
    PVQ::Shape d;
    d.shapeType = PVQ::Shape::Box;
    d.dimensions = vHalf;
    d.localPosition = vPos;
    d.shapeFlags = nFlags;
    return d;
}

// Taking the description by value gives CreateShapeFromDesc a named object to work on, so callers
// can pass the temporary that BoxDesc returns.
CPhysShape* AddShape(CPhysActor& actor, PVQ::Shape desc) { return actor.CreateShapeFromDesc(desc); }

class PhysActorTest : public PhysicsFixture {
protected:
    // A unit cube with a total mass of 10: density is passed as 0 and the mass given outright. Its
    // shape flags are 0, so a test that wants it to float sets m_bFloating and creates the water
    // mesh itself. The actor belongs to m_actors and lives until that is cleared.
    CPhysActor* MakeDynamic(int nGroup, const float3& vPos)
    {
        m_actors.push_back(std::make_unique<CPhysActor>(nGroup, false, true));
        CPhysActor* pActor = m_actors.back().get();
        AddShape(*pActor, BoxDesc({0.5f, 0.5f, 0.5f}, {}, 0));
        pActor->UpdateMassFromShapes(0.0f, 10.0f);
        pActor->SetGlobalPosition(vPos);
        return pActor;
    }
};

TEST_F(PhysActorTest, BoxDroppedOnTheGroundPlaneRestsOnIt)
{
    Api().CreateGroundPlane(0.0f);
    // The pair of groups is switched on explicitly, since the table decides which groups meet. The
    // box then rests with its centre half its height, 0.5, above the plane.
    Api().SetGroupCollision(PhysicsAPI::GROUP_FLOOR, PhysicsAPI::GROUP_NAVAL, true);
    CPhysActor* pBox = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 3.0f, 0.0f});
    RunSteps(240);
    EXPECT_NEAR(pBox->GetGlobalPosition().y, 0.5f, 0.05f);
    EXPECT_LT(Length(pBox->GetLinearVelocity()), 0.1f);
}

// Inside a step the actor is locked: a contact handler's force waits for the
// post-step and arrives once as a plain force; a torque goes through at once.
TEST_F(PhysActorTest, LockedForcesWaitForThePostStepAndTorquesDoNot)
{
    AddBoxActor(PhysicsAPI::GROUP_NAVAL, false, {0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f});
    // The floor box's top is at 0.5 and this box's bottom at 0.52, so it falls the 0.02 gap and
    // touches within the first few steps.
    CPhysActor* pBox = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 1.02f, 0.0f});
    int nHandled = 0;
    float3 vPendingAtPost;
    pBox->m_sigContact.connect([&](const PhysContactInfo&) {
        // Only the first contact adds forces; later ones would find other pending values and break
        // the exact checks below.
        if (nHandled++)
            return;
        // Applied one unit along x from the centre of mass, the force brings a torque of (1, 0, 0)
        // x (0, 100, 0) = (0, 0, 100), which is held along with it.
        pBox->AddForceAtPos({0.0f, 100.0f, 0.0f}, pBox->GetCMassGlobalPosition() + float3{1.0f, 0.0f, 0.0f});
        pBox->AddTorque({0.0f, 5.0f, 0.0f});
        // A force that is not finite is dropped whole, so the pending y stays at 100.
        pBox->AddForce({std::nanf(""), 0.0f, 0.0f});
        EXPECT_EQ(pBox->m_vPendingForce.y, 100.0f);
        EXPECT_NEAR(pBox->m_vPendingTorque.z, 100.0f, 1e-3f);
        EXPECT_EQ(pBox->m_vPendingTorque.y, 0.0f);
    });
    // The held force is handed over before this signal fires, so listeners already see it as zero.
    Api().m_sigPostStep.connect([&](float) { vPendingAtPost = pBox->m_vPendingForce; });
    RunSteps(30);
    ASSERT_GE(nHandled, 1);
    EXPECT_EQ(vPendingAtPost.y, 0.0f);
    EXPECT_FALSE(pBox->IsLocked());
    EXPECT_TRUE(IsValidFloat3(pBox->GetGlobalPosition()));
}

// A sphere resized between steps keeps its shape object; its bounds and its
// contacts follow the new radius both ways.
TEST_F(PhysActorTest, SphereResizedInPlaceTouchesWhatItsRadiusReaches)
{
    CPhysActor* pBox = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {3.0f, 0.0f, 0.0f});
    m_actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
    CPhysActor* pBall = m_actors.back().get();
    pBall->SetGlobalPosition({0.0f, 0.0f, 0.0f});
    // The ball reports contacts without pushing, so an overlap does not drive the box away. Both
    // bodies fall alike, which keeps the distance between them.
    pBall->SetResponse(false);
    rigid::Shape* pShape = pBall->CreateSphereShape(float3{}, 0.5f)->GetSDKShape();
    // The placeholder reaches 2 units each way, far beyond the ball's 0.5, so it is taken out
    // before the mass is worked out and contacts are counted.
    pBall->DisablePlaceholderShape();
    pBall->UpdateMassFromShapes(0.0f, 1.0f);
    int nTouches = 0;
    pBall->m_sigContact.connect([&](const PhysContactInfo& info) {
        // Events that end a touch are left out, so the count stands still once the spheres of
        // contact part.
        if (info.pOther == pBox && (info.dwEvents & (rigid::ContactOnStartTouch | rigid::ContactOnTouch)))
            ++nTouches;
    });
    const btCollisionShape* pBullet = pShape->bulletShape();
    RunSteps(3);
    EXPECT_EQ(nTouches, 0) << "half a unit reaches nothing";

    // The box's near face is at x = 2.5: a radius of 3 overlaps it by half a unit, while 0.5 falls
    // 2 units short.
    pShape->setRadius(3.0f);
    EXPECT_EQ(pShape->bulletShape(), pBullet) << "resized in place";
    EXPECT_FLOAT_EQ(pShape->getRadius(), 3.0f);
    // The bounds are read before another step runs, so setRadius itself has to refresh them.
    EXPECT_NEAR(pShape->getWorldBounds().max.x - pBall->GetGlobalPosition().x, 3.0f, 0.05f);
    RunSteps(3);
    EXPECT_GT(nTouches, 0) << "the grown sphere reaches the box";

    pShape->setRadius(0.5f);
    EXPECT_NEAR(pShape->getWorldBounds().max.x - pBall->GetGlobalPosition().x, 0.5f, 0.05f);
    // Two steps let the old contact end before the count restarts; touches reported while it ends
    // are not held against the small sphere.
    RunSteps(2);
    nTouches = 0;
    RunSteps(3);
    EXPECT_EQ(nTouches, 0) << "the shrunk sphere lets go";
}

// A trigger sphere hears a body sail in and out once each, whether its
// actor moves on its own or is placed, and whether or not it answers
// contacts; the body keeps its speed. The table decides: a pair of groups
// that do not meet reports nothing.
TEST_F(PhysActorTest, ATriggerSphereHearsABodyComeAndGoAndNeverPushesIt)
{
    const struct {
        bool bKinematic, bResponse, bGroupsMeet;
    } cases[] = {{true, false, true}, {true, true, true}, {false, false, true}, {false, true, true},
                 {true, false, false}};
    constexpr int kTriggerGroup = 23;
    for (const auto& c : cases) {
        const std::string sCase = std::string(c.bKinematic ? "placed" : "free") +
                                  (c.bResponse ? ", answering" : ", silent") + (c.bGroupsMeet ? "" : ", apart");
        Api().SetGroupCollision(kTriggerGroup, PhysicsAPI::GROUP_NAVAL, c.bGroupsMeet);
        // Water would disturb the speed check, so buoyancy is off, and gravity is off for both
        // bodies below. A free trigger then has no reason to move unless the body pushes it.
        Api().SetBuoyancyEnabled(false);
        auto trigger = std::make_unique<CPhysActor>(kTriggerGroup, c.bKinematic, true);
        trigger->SetResponse(c.bResponse);
        trigger->CreateSphereShape(float3{}, 5.0f)->GetSDKShape()->setFlag(rigid::ShapeTriggerAll, true);
        trigger->DisablePlaceholderShape();
        trigger->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
        trigger->SetGlobalPosition({0.0f, 0.0f, 50.0f});
        CPhysActor* pBody = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {-20.0f, 0.0f, 50.0f});
        pBody->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
        pBody->SetLinearVelocity({10.0f, 0.0f, 0.0f});
        std::vector<uint32_t> heard;
        trigger->m_sigTrigger.connect([&](const PhysTriggerInfo& info) {
            EXPECT_EQ(info.pOther, pBody) << sCase;
            EXPECT_EQ(info.nOtherGroup, int(PhysicsAPI::GROUP_NAVAL)) << sCase;
            // Stay is reported again while the body is inside, so only the changes are kept.
            if (info.dwStatus != rigid::TriggerStay)
                heard.push_back(info.dwStatus);
        });
        // The body covers 40 units at speed 10, about 240 steps, entering near x = -5.5 and
        // leaving near 5.5. The limit of 300 ends the loop if something stops it, and the check
        // after it then fails.
        for (int i = 0; i < 300 && pBody->GetGlobalPosition().x < 20.0f; ++i)
            RunSteps(1);
        EXPECT_GE(pBody->GetGlobalPosition().x, 20.0f) << sCase;
        EXPECT_NEAR(pBody->GetLinearVelocity().x, 10.0f, 0.05f) << sCase << ": never pushed";
        EXPECT_NEAR(trigger->GetGlobalPosition().x, 0.0f, 0.05f) << sCase << ": the trigger stays";
        const std::vector<uint32_t> expected =
            c.bGroupsMeet ? std::vector<uint32_t>{rigid::TriggerEnter, rigid::TriggerLeave} : std::vector<uint32_t>{};
        EXPECT_EQ(heard, expected) << sCase;
        // The body goes before the next case, which starts its own from the same place; the
        // trigger is local to the loop and goes with it.
        m_actors.clear();
    }
}

TEST_F(PhysActorTest, ImmovableActorsAndNonFiniteValuesChangeNothing)
{
    auto pStatic = std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, false);
    auto pKinematic = std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, true, true);
    // Kept 50 units up so that it does not touch the two immovable actors, which both sit at the
    // origin.
    CPhysActor* pDynamic = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 50.0f, 0.0f});
    Api().SetBuoyancyEnabled(false);
    struct Case {
        CPhysActor* pActor;
        float3 vForce;
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Case cases[] = {
        {pStatic.get(), {0, 1000, 0}}, {pKinematic.get(), {0, 1000, 0}}, {pDynamic, {nan, 1000, 0}},
        {pDynamic, {0, inf, 0}},
    };
    for (const Case& c : cases) {
        const float4x3 before = c.pActor->GetGlobalPoseSDK();
        c.pActor->AddForce(c.vForce, rigid::ForceMode::Impulse);
        c.pActor->SetLinearVelocity(c.vForce);
        c.pActor->SetAngularVelocity(c.vForce);
        // Locking sends the force down the pending path as well, which must refuse it just like
        // the direct one.
        c.pActor->SetLocked(true);
        c.pActor->AddForce(c.vForce);
        c.pActor->SetLocked(false);
        EXPECT_EQ(c.pActor->m_vPendingForce, float3{});
        // The falling box changes its pose through gravity alone, so only the immovable actors are
        // compared before and after.
        if (c.pActor != pDynamic) {
            RunSteps(3);
            EXPECT_EQ(c.pActor->GetGlobalPoseSDK(), before);
        }
        EXPECT_EQ(c.pActor->GetAngularVelocity(), float3{});
    }
    EXPECT_TRUE(IsValidFloat3(pDynamic->GetLinearVelocitySDK()));
}

TEST_F(PhysActorTest, InterpolationBlendsTheLastTwoSteps)
{
    CPhysActor* pBox = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 0.0f, 0.0f});
    Api().SetInterpolate(true);
    RunSteps(2);
    ASSERT_TRUE(pBox->m_bHasInterpolation);
    // Known poses replace the simulated ones: from the origin to x = 4 with a quarter turn about
    // y, and from speed 0 to 8.
    pBox->SetStepPoses(float4x3::Identity(), float4x3(MatrixRotationY3x3(3.14159265f / 2.0f), {4.0f, 0.0f, 0.0f}));
    pBox->m_vPrevVelocity = {0.0f, 0.0f, 0.0f};
    pBox->m_vCurVelocity = {8.0f, 0.0f, 0.0f};
    const float fClock = Api().GetClock();
    const float fStep = Api().GetStep();
    struct Case {
        float f;
        float fX;
    };
    // Here f is how many steps the asked time lies behind the clock, so x = 4 * (1 - f): 0.25
    // gives 3. Times outside the last step are clamped, so -0.5 gives 4 and 2 gives 0. The speed
    // is 8 * (1 - f), twice the x.
    for (const Case& c : {Case{-0.5f, 4.0f}, Case{0.0f, 4.0f}, Case{0.25f, 3.0f}, Case{1.0f, 0.0f}, Case{2.0f, 0.0f}}) {
        SCOPED_TRACE(c.f);
        const float t = fClock - c.f * fStep;
        EXPECT_NEAR(pBox->GetInterpolatedPosition(t).x, c.fX, 1e-4f);
        EXPECT_NEAR(pBox->GetInterpolatedLinearVelocity(t).x, 2.0f * c.fX, 1e-4f);
        EXPECT_NEAR(pBox->GetInterpolatedPose(t).Translation().x, c.fX, 1e-4f);
    }
    // Half way through a quarter turn is an eighth of a turn.
    const float4x3 half = pBox->GetInterpolatedPose(fClock - 0.5f * fStep);
    EXPECT_NEAR(std::atan2(half.m[0][2], half.m[0][0]), -3.14159265f / 4.0f, 1e-3f);
    // Blending the matrices entry by entry would shrink this row to about 0.707 half way; a length
    // of 1 shows that the rotation itself is interpolated.
    EXPECT_NEAR(Length(half.Row(0)), 1.0f, 1e-4f);
}

TEST_F(PhysActorTest, PoseGettersReadAtTheBoundRootsGameTime)
{
    CPhysActor* pBox = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 0.0f, 0.0f});
    Api().SetInterpolate(true);
    RunSteps(2);
    ASSERT_TRUE(pBox->m_bHasInterpolation);
    pBox->SetStepPoses(float4x3::Identity(), float4x3(float3x3::Identity(), {4.0f, 0.0f, 0.0f}));
    pBox->m_vPrevVelocity = {0.0f, 0.0f, 0.0f};
    pBox->m_vCurVelocity = {8.0f, 0.0f, 0.0f};
    const float fClock = Api().GetClock();
    const float fStep = Api().GetStep();
    // The frame values are shared by the whole program, so the guard puts them back on leaving,
    // even when an assertion ends the test early.
    struct FrameGuard {
        FrameValues saved = CurrentFrame();
        ~FrameGuard() { CurrentFrame() = saved; }
    } guard;
    // The bound root's clock moves on before physics steps again (cameras
    // update first): the pose follows the root, not the last step.
    struct Case {
        float f;
        float fX;
    };
    for (const Case& c : {Case{0.25f, 3.0f}, Case{0.5f, 2.0f}, Case{1.0f, 0.0f}}) {
        SCOPED_TRACE(c.f);
        CurrentFrame().fGameTime = fClock - c.f * fStep;
        EXPECT_NEAR(pBox->GetGlobalPosition().x, c.fX, 1e-4f);
        EXPECT_NEAR(pBox->GetGlobalPose().Translation().x, c.fX, 1e-4f);
        EXPECT_NEAR(pBox->GetLinearVelocity().x, 2.0f * c.fX, 1e-4f);
    }
    // With no root bound, the game time the physics clock last followed.
    CurrentFrame().fGameTime = FrameValues::kUnboundTime;
    EXPECT_EQ(pBox->GetGlobalPosition(), pBox->GetInterpolatedPosition(Api().GetGameTime()));
}

TEST_F(PhysActorTest, HullFlagsOnlyGiveWayToTheSimpleHull)
{
    auto pActor = std::make_unique<CPhysActor>(3, false, true);
    struct Step {
        uint32_t dwSet;
        uint32_t dwAfter;
    };
    pActor->SetBuoyancySolveFlags(0x20);
    // The steps build on each other. While 0x20 is set, 0x2 and 0x4 are refused; 0x40 replaces it,
    // and from then on 0x2 and 0x12 are accepted.
    for (const Step& s : {Step{0x2, 0x20}, Step{0x4, 0x20}, Step{0x40, 0x40}, Step{0x2, 0x2}, Step{0x12, 0x12}}) {
        pActor->SetBuoyancySolveFlags(s.dwSet);
        EXPECT_EQ(pActor->GetBuoyancySolveFlags(), s.dwAfter) << s.dwSet;
    }
    pActor->SetBuoyancyMesh(new BuoyancyMesh());
    // Giving the actor a mesh sets 0x20 by itself, replacing the 0x12 left by the last step.
    EXPECT_EQ(pActor->GetBuoyancySolveFlags(), 0x20u);
}

TEST_F(PhysActorTest, LevelKeepingPushesTowardsTheLevelWithoutYaw)
{
    CPhysActor* pBoat = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, -2.0f, 0.0f});
    // The field is written directly, which bypasses the rules of SetBuoyancySolveFlags.
    pBoat->m_buoyancySolveFlags = CPhysActor::LevelKeeping;
    pBoat->m_fLevelHeight = 0.0f;
    // Heeled about z and yawed: the torque rights it and leaves the yaw alone.
    const float3x3 turn = MatrixRotationZ3x3(0.3f);
    pBoat->SetGlobalPose(float4x3(turn, {0.0f, -2.0f, 0.0f}));
    pBoat->SetAngularVelocity({0.0f, 1.0f, 0.0f});
    int nSignals = 0;
    pBoat->m_sigBuoyancy.connect([&](const BuoyancyResult& r) {
        ++nSignals;
        EXPECT_EQ(r.fVolume, 0.0f);
    });
    RunSteps(1);
    EXPECT_EQ(nSignals, 1);
    // Gravity also acts during this step, so an upward speed means the push towards the level, 2
    // units above, outweighs it.
    EXPECT_GT(pBoat->GetLinearVelocitySDK().y, 0.0f);
    EXPECT_NEAR(pBoat->GetAngularVelocity().y, 1.0f, 0.05f);
    EXPECT_FALSE(pBoat->m_bInWater);
}

TEST_F(PhysActorTest, LevelKeepingDragIsTwiceAsStrongAcross)
{
    float fLoss[2] = {};
    for (int i = 0; i < 2; ++i) {
        m_actors.clear();
        CPhysActor* pBoat = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 20.0f, 0.0f});
        pBoat->m_buoyancySolveFlags = CPhysActor::LevelKeeping;
        pBoat->m_fLevelHeight = 15.0f;
        pBoat->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
        // The first run moves along z, the boat's length, and the second along x, across it. Each
        // starts with a fresh actor at speed 10, so the losses can be compared directly.
        const float3 v = i == 0 ? float3{0.0f, 0.0f, 10.0f} : float3{10.0f, 0.0f, 0.0f};
        pBoat->SetLinearVelocity(v);
        RunSteps(1);
        fLoss[i] = 10.0f - Length(pBoat->GetLinearVelocitySDK());
    }
    // Guards the division below and shows that there is drag along the length at all.
    ASSERT_GT(fLoss[0], 0.0f);
    EXPECT_NEAR(fLoss[1] / fLoss[0], 2.0f, 0.05f);
}

TEST_F(PhysActorTest, LevelKeepingSkipsAnActorWhollyAboveWater)
{
    CPhysActor* pBoat = MakeDynamic(PhysicsAPI::GROUP_NAVAL, {0.0f, 5.0f, 0.0f});
    // The floating shape with its mesh is what lets the actor be found dry. The boat in the drag
    // test above has neither and is still solved at height 20.
    pBoat->m_listShapes[0]->m_bFloating = true;
    pBoat->m_listShapes[0]->CreateWaterMesh();
    pBoat->m_buoyancySolveFlags = CPhysActor::LevelKeeping;
    // The level is above the boat, so level keeping would push it up; the downward speed checked
    // below shows that only gravity acted.
    pBoat->m_fLevelHeight = 10.0f;
    // Set beforehand to show that a skipped solve leaves the flag as it was instead of clearing
    // it.
    pBoat->m_bInWater = true;
    int nSignals = 0;
    pBoat->m_sigBuoyancy.connect([&](const BuoyancyResult&) { ++nSignals; });
    RunSteps(1);
    EXPECT_EQ(nSignals, 0);
    EXPECT_TRUE(pBoat->m_bInWater);
    EXPECT_LT(pBoat->GetLinearVelocitySDK().y, 0.0f);
}

TEST_F(PhysActorTest, WaterMeshesOfTheShapeKinds)
{
    auto pActor = std::make_unique<CPhysActor>(3, false, true);
    CPhysShape* pBox = AddShape(*pActor, BoxDesc({1.0f, 2.0f, 3.0f}));
    ASSERT_NE(pBox, nullptr);
    const WaterMesh* pMesh = pBox->GetWaterMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_EQ(pMesh->m_nVertices, 8u);
    EXPECT_EQ(pMesh->m_nTriangles, 12u);
    EXPECT_EQ(pMesh->Point(0), (float3{-1, -2, -3}));
    EXPECT_EQ(pMesh->Point(5), (float3{1, -2, 3}));
    EXPECT_EQ(pMesh->Point(7), (float3{1, 2, 3}));
    // A box leaves m_fVolume at 0, although its mesh encloses 2 * 4 * 6 = 48.
    EXPECT_EQ(pBox->m_fVolume, 0.0f);
    EXPECT_NEAR(pMesh->SignedVolume(), 48.0f, 1e-3f);
    // A second call keeps the existing mesh, so pointers to it stay valid.
    pBox->CreateWaterMesh();
    EXPECT_EQ(pBox->GetWaterMesh(), pMesh);

    PVQ::Shape capsule;
    capsule.shapeType = PVQ::Shape::Capsule;
    capsule.raduis = 1.0f;
    capsule.height = 2.0f;
    CPhysShape* pCapsule = pActor->CreateShapeFromDesc(capsule);
    ASSERT_NE(pCapsule, nullptr);
    const WaterMesh& c = *pCapsule->GetWaterMesh();
    ASSERT_EQ(c.m_nVertices, 10u);
    EXPECT_EQ(c.m_nTriangles, 16u);
    // Point 0 is the bottom tip, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the top tip.
    // The tips lie at half the height plus the radius, 1 + 1 = 2.
    for (auto [i, y] : {std::pair{0u, -2.0f}, {1u, -1.0f}, {5u, 1.0f}, {9u, 2.0f}})
        EXPECT_FLOAT_EQ(c.Point(i).y, y) << i;
    // The rings are squares of area 2: a middle part of 2 * 2 = 4 plus two pyramids of 2 / 3 each
    // make 16 / 3.
    EXPECT_NEAR(pCapsule->m_fVolume, 16.0f / 3.0f, 1e-4f);

    PVQ::Shape sphere;
    sphere.shapeType = PVQ::Shape::Sphere;
    sphere.raduis = 2.0f;
    CPhysShape* pSphere = pActor->CreateShapeFromDesc(sphere);
    ASSERT_NE(pSphere, nullptr);
    EXPECT_EQ(pSphere->GetWaterMesh()->m_nVertices, 5u);
    EXPECT_GT(pSphere->GetWaterMesh()->SignedVolume(), 0.0f);
    // Only the capsule counts towards the actor's float volume, though the box and the sphere are
    // on it too.
    EXPECT_FLOAT_EQ(pActor->GetFloatVolume(), 16.0f / 3.0f);

    auto pGround = std::make_unique<CPhysActor>(16, false, false);
    CPhysShape* pPlane = pGround->CreatePlaneShape({0.0f, 1.0f, 0.0f}, 0.0f);
    pPlane->m_bFloating = true;
    BuoyancyResult r;
    // A plane cannot be solved for buoyancy, even with its floating flag forced on.
    EXPECT_FALSE(pPlane->SolveBuoyancy(0.01f, r));
}

TEST_F(PhysActorTest, WaterStateAgainstTheHeightBound)
{
    TestWater water([](float, float, float) { return 0.0f; }, true, 0.3f);
    auto pActor = std::make_unique<CPhysActor>(3, false, false);
    struct Case {
        float fLow;
        float fHigh;
        int nState;
    };
    // With waves bounded by 0.3, state 2 means wholly above the bound, 1 wholly below it and 3
    // possibly touching water. A bottom at 0.29 gives 3 although this water is flat at 0: the
    // bound decides, not the actual height.
    for (const Case& c : {Case{-0.5f, 0.5f, 3}, Case{0.31f, 1.0f, 2}, Case{-1.0f, -0.31f, 1}, Case{0.29f, 1.0f, 3}}) {
        const float fHalf = (c.fHigh - c.fLow) * 0.5f;
        // The box is centred at its low end plus half its height: 0.31 to 1 gives a half height of
        // 0.345 around 0.655. The actor stays at the origin, so local and world heights agree.
        CPhysShape* pShape = AddShape(*pActor, BoxDesc({1.0f, fHalf, 1.0f}, {0, c.fLow + fHalf, 0}));
        ASSERT_NE(pShape, nullptr);
        EXPECT_EQ(pShape->GetWaterState(), c.nState) << c.fLow;
    }
}

TEST_F(PhysActorTest, RemovingShapesKeepsTheListAndRefusesBadPlaces)
{
    auto pActor = std::make_unique<CPhysActor>(3, false, true);
    AddShape(*pActor, BoxDesc({1, 1, 1}));
    CPhysShape* pSecond = AddShape(*pActor, BoxDesc({2, 2, 2}));
    rigid::Shape* pFirstSdk = pActor->GetShape(0)->GetSDKShape();
    pActor->RemoveShape(0);
    ASSERT_EQ(pActor->GetShapeCount(), 1u);
    EXPECT_EQ(pActor->GetShape(0), pSecond);
    // RemoveShape takes the shape off the actor's own list, but the SDK shape stays attached with
    // its collision disabled; that is why the SDK still counts 2 and the old pointer can be read.
    EXPECT_EQ(pFirstSdk->getGroup(), PhysicsAPI::GROUP_DISABLED);
    EXPECT_TRUE(pFirstSdk->getFlag(rigid::ShapeDisableCollision));
    EXPECT_EQ(pActor->GetSDKActor()->getNbShapes(), 2u);
    // An index past the end is logged and changes nothing.
    pActor->RemoveShape(5);
    EXPECT_TRUE(Logged("RemoveShape"));
    EXPECT_EQ(pActor->GetShapeCount(), 1u);
    pActor.reset();
    // Destroying the actor also takes it out of the physics system's count.
    EXPECT_EQ(Api().GetActorCount(), 0u);
}

TEST_F(PhysActorTest, SavedStateRestoresPoseAndVelocities)
{
    CPhysActor* pBox = MakeDynamic(3, {1.0f, 2.0f, 3.0f});
    pBox->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    pBox->SetAngularVelocity({0.0f, 0.5f, 0.0f});
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pBox->SaveState(&saved));
    const float4x3 pose = pBox->GetGlobalPoseSDK();
    RunSteps(10);
    // Makes sure the pose really changed, or the load below would prove nothing.
    EXPECT_NE(pBox->GetGlobalPoseSDK(), pose);
    // SaveState serves both ways: the direction held in the state decides whether it writes or
    // reads. The same object is turned round, and the values must come back exactly.
    saved.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(pBox->SaveState(&saved));
    EXPECT_EQ(pBox->GetGlobalPoseSDK(), pose);
    EXPECT_EQ(pBox->GetLinearVelocitySDK(), (float3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(pBox->GetAngularVelocity(), (float3{0.0f, 0.5f, 0.0f}));
}

TEST_F(PhysActorTest, SaveToDescWritesItsFieldsAndLeavesTheRest)
{
    CPhysActor* pBox = MakeDynamic(7, {0, 0, 0});
    pBox->SetLinearDamping(0.25f);
    pBox->SetAngularDamping(0.5f);
    pBox->SetCMassOffsetLocalPosition({0.0f, -0.1f, 0.0f});
    PVQ::RigidBody desc;
    // The name and the density are filled in first because SaveToDesc must leave them untouched
    // while it overwrites the fields it owns.
    desc.name = "kept";
    desc.massDensity = 123.0f;
    pBox->SaveToDesc(desc);
    EXPECT_EQ(desc.collisionGroup, 7u);
    EXPECT_NEAR(desc.COM.y, -0.1f, 1e-5f);
    EXPECT_EQ(desc.linearDamping, 0.25f);
    EXPECT_EQ(desc.angularDamping, 0.5f);
    EXPECT_GT(desc.inertiaTensor.x, 0.0f);
    EXPECT_STREQ(desc.name.c_str(), "kept");
    EXPECT_EQ(desc.massDensity, 123.0f);
    PVQ::Shape shape;
    pBox->GetShape(0)->SaveToDesc(shape);
    EXPECT_EQ(shape.dimensions, (float3{0.5f, 0.5f, 0.5f}));
}

TEST_F(PhysActorTest, PlaceholderBoundsAndNames)
{
    auto pStatic = std::make_unique<CPhysActor>(3, false, false);
    pStatic->SetGlobalPosition({10.0f, 0.0f, 0.0f});
    // An actor without shapes still has bounds, from a placeholder reaching 2 units each way: 10 -
    // 2 = 8 to 10 + 2 = 12 in x.
    const AABB bounds = pStatic->GetWorldBounds();
    EXPECT_NEAR(bounds.m_vcMin.x, 8.0f, 0.05f);
    EXPECT_NEAR(bounds.m_vcMax.x, 12.0f, 0.05f);
    EXPECT_NEAR(bounds.m_vcMax.y, 2.0f, 0.05f);
    // The name ends in an address that differs between runs, so only the start is compared; Find
    // returning 0 means the text begins there.
    EXPECT_EQ(pStatic->GetDisplayName().Find("$unnamed [CPhysActor] (0x"), 0);
    pStatic->m_sName = "hull";
    EXPECT_EQ(pStatic->GetDisplayName().Find("hull [CPhysActor] (0x"), 0);
}

} // namespace
