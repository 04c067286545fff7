/*
 * Checks the buoyancy solver at two levels. The early tests drive a CBuoyancySolver by hand on a
 * mesh already moved to world space: ResetResults clears the sums, SampleWaterHeights stores a
 * height per vertex, and Integrate turns these into volume, centre and drag, so that order
 * matters. The later tests flag an actor's shape as floating and run real simulation steps,
 * judging the motion that follows. Unless a test creates a FunctionWater, the surface is flat at y
 * = 0.
 */
#include "PhysicsFixture.h"

#include "physics/BuoyancySolver.h"
#include "physics/PVQRecords.h"
#include "physics/PhysShape.h"
#include "physics/WaterMesh.h"
#include "physics/WaterSeam.h"
#include "TestWater.h"

#include <cmath>
#include <functional>

namespace {

using physicstest::PhysicsFixture;
using FunctionWater = physicstest::TestWater;

// The closed box mesh of a shape of half-extents h, placed at a pose.
std::unique_ptr<WaterMesh> BoxMesh(const float3& h, const float4x3& pose)
{
    std::vector<float3> points(8);
    // Bits 0, 1 and 2 of the index pick the sign of x, y and z, so point 5 (binary 101) is (+x,
    // -y, +z). The index list below relies on this numbering to wind each face outwards; a flipped
    // triangle would spoil the signed volume.
    for (uint32_t i = 0; i < 8; ++i)
        points[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    auto pMesh = std::make_unique<WaterMesh>(
        std::move(points), std::vector<uint32_t>{0, 2, 3, 3, 1, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                                 1, 3, 7, 7, 5, 1, 3, 2, 6, 6, 7, 3, 2, 0, 4, 4, 6, 2});
    pMesh->TransformToWorld(pose.Rotation(), pose.Translation());
    return pMesh;
}

class BuoyancySolverTest : public PhysicsFixture {
protected:
    // Mass comes from density times shape volume, so the shape must exist before
    // UpdateMassFromShapes. The fixture's m_actors owns the actor, and the returned pointer dies
    // when that list is cleared.
    CPhysActor* FloatingBox(const float3& vHalf, float fDensity, const float3& vPos)
    {
        m_actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
        CPhysActor* pActor = m_actors.back().get();
        PVQ::Shape box;
        box.shapeType = PVQ::Shape::Box;
        box.dimensions = vHalf;
        pActor->CreateShapeFromDesc(box);
        pActor->UpdateMassFromShapes(fDensity, 0.0f);
        pActor->SetGlobalPosition(vPos);
        // Water alone damps a bob slowly; the game's bodies carry damping.
        pActor->SetLinearDamping(0.5f);
        pActor->SetAngularDamping(0.5f);
        return pActor;
    }
};

TEST_F(BuoyancySolverTest, VolumeAndCentreOfABoxOnFlatWater)
{
    auto pActor = std::make_unique<CPhysActor>(3, false, false);
    struct Case {
        float fCentreY;
        float fVolume;
        float fCentreDepth;
    };
    // A 2 x 1 x 2 box: bottom 0.5 under, wholly under by 1, just touching, above.
    for (const Case& c : {Case{0.0f, 2.0f, -0.25f}, Case{-1.5f, 4.0f, -1.5f}, Case{0.5f, 0.0f, 0.0f},
                          Case{2.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.fCentreY);
        const float4x3 pose(float3x3::Identity(), {3.0f, c.fCentreY, -2.0f});
        auto pMesh = BoxMesh({1.0f, 0.5f, 1.0f}, pose);
        CBuoyancySolver solver;
        solver.ResetResults();
        solver.SampleWaterHeights(*pActor, *pMesh);
        solver.Integrate(*pActor, pose, *pMesh);
        EXPECT_NEAR(solver.GetVolume(), c.fVolume, 1e-4f);
        if (c.fVolume > 0.0f) {
            const BuoyancyResult r = solver.GetResult();
            EXPECT_NEAR(r.vCenter.y, c.fCentreDepth, 1e-4f);
            EXPECT_NEAR(r.vCenter.x, 3.0f, 1e-4f);
            EXPECT_NEAR(r.vCenter.z, -2.0f, 1e-4f);
            // The local centre is relative to the box: at height 0 it is -0.25, while for the
            // sunken box it is -1.5 - (-1.5) = 0.
            EXPECT_NEAR(solver.GetLocalCentre().y, c.fCentreDepth - c.fCentreY, 1e-4f);
        }
        // Integrate alone yields volume and centre but no force, even for a submerged box.
        EXPECT_EQ(solver.GetResult().vForce, float3{});
    }
}

TEST_F(BuoyancySolverTest, CoefficientsOfOneMeanTheConfiguredFactor)
{
    CBuoyancySolver solver;
    // Pressure gets 1 and friction -1, and both give way to configured factors, 200 and 30; the
    // 0.5 is taken literally. The second call shows the same for viscosity at -1, and that 0 is a
    // real value, not a request for the default.
    solver.SetCoefficients({1.0f, -1.0f, 0.5f});
    EXPECT_EQ(solver.m_fPressureFactor, 200.0f);
    EXPECT_EQ(solver.m_fFrictionFactor, 30.0f);
    EXPECT_EQ(solver.m_fViscosityFactor, 0.5f);
    solver.SetCoefficients({0.0f, 2.0f, -1.0f});
    EXPECT_EQ(solver.m_fPressureFactor, 0.0f);
    EXPECT_EQ(solver.m_fFrictionFactor, 2.0f);
    EXPECT_EQ(solver.m_fViscosityFactor, 150.0f);
}

// The limiter: a change against the motion is never cut; one along it that
// would overshoot the speed is cut to the speed, its cross part kept.
TEST_F(BuoyancySolverTest, DragLimiterStopsButNeverReverses)
{
    struct Case {
        float3 vVelocity;
        float3 vDrag;
        float3 vExpectDv;
    };
    // Mass 1 (a unit-density cube of side 1); dv = drag * step.
    const float dt = 1.0f / 60.0f;
    // In the third row dv would be (600, 60) / 60 = (10, 1); the part along the velocity is cut
    // from 10 to the speed 2, and the 1 across stays.
    const Case cases[] = {
        {{2, 0, 0}, {-60, 0, 0}, {-1, 0, 0}},     // slows, no cut
        {{2, 0, 0}, {60, 0, 0}, {1, 0, 0}},       // pushes along: never cut
        {{2, 0, 0}, {600, 60, 0}, {2, 1, 0}},     // would overshoot: cut to the speed, cross part kept
        {{0, 0, 0}, {-60, 0, 0}, {-1, 0, 0}},     // at rest: no direction to cut along
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vDrag.x);
        CPhysActor* pBox = FloatingBox({0.5f, 0.5f, 0.5f}, 1.0f, {0.0f, 100.0f, 0.0f});
        pBox->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
        pBox->SetLinearVelocity(c.vVelocity);
        CBuoyancySolver solver;
        // Setting the sum directly skips the mesh, so only the limiter is tested. ApplyDrag writes
        // the limited force back to the same field, which is why dv is read from it afterwards.
        solver.m_vDragForce = c.vDrag;
        solver.ApplyDrag(*pBox);
        const float3 dv = solver.m_vDragForce * dt;
        EXPECT_NEAR(dv.x, c.vExpectDv.x, 1e-4f);
        EXPECT_NEAR(dv.y, c.vExpectDv.y, 1e-4f);
        RunSteps(1);
        const float3 v = pBox->GetLinearVelocitySDK();
        EXPECT_GE(Dot(v, c.vVelocity), -1e-3f);
        // The next case places its box at the same spot, so this one must go first.
        m_actors.clear();
    }
}

TEST_F(BuoyancySolverTest, DragOnlyWhereTheSurfaceIsWet)
{
    CPhysActor* pBox = FloatingBox({0.5f, 0.5f, 0.5f}, 1.0f, {0.0f, 5.0f, 0.0f});
    pBox->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
    pBox->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    struct Case {
        float fY;
        bool bVolume;
        bool bDrag;
    };
    // Above: nothing. A vertical face only: drag without volume.
    for (const Case& c : {Case{5.0f, false, false}, Case{0.0f, true, true}}) {
        // The mesh follows this pose, not the actor, which stays at height 5 and only supplies the
        // velocity.
        const float4x3 pose(float3x3::Identity(), {0.0f, c.fY, 0.0f});
        auto pMesh = BoxMesh({0.5f, 0.5f, 0.5f}, pose);
        CBuoyancySolver solver;
        solver.ResetResults();
        solver.SampleWaterHeights(*pBox, *pMesh);
        solver.Integrate(*pBox, pose, *pMesh);
        EXPECT_EQ(solver.GetVolume() > 0.0f, c.bVolume);
        EXPECT_EQ(Length(solver.m_vDragForce) > 0.0f, c.bDrag);
    }
    // One wet vertical quad: drag, no volume.
    std::vector<float3> quad = {{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 1, 1}, {0.5f, -1, 1}};
    WaterMesh wall(quad, {0, 1, 2, 2, 3, 0});
    wall.TransformToWorld(float3x3::Identity(), {0, 0, 0});
    CBuoyancySolver solver;
    solver.ResetResults();
    solver.SampleWaterHeights(*pBox, wall);
    solver.Integrate(*pBox, float4x3::Identity(), wall);
    EXPECT_NEAR(solver.GetVolume(), 0.0f, 1e-5f);
    EXPECT_GT(Length(solver.m_vDragForce), 0.0f);
    // A zero-area triangle adds nothing.
    WaterMesh flat(std::vector<float3>{{0, -1, 0}, {1, -1, 0}, {2, -1, 0}}, {0, 1, 2});
    flat.TransformToWorld(float3x3::Identity(), {0, 0, 0});
    // The solver still holds the wall's drag; without this reset the exact zero checks below would
    // fail.
    solver.ResetResults();
    solver.SampleWaterHeights(*pBox, flat);
    solver.Integrate(*pBox, float4x3::Identity(), flat);
    EXPECT_EQ(solver.GetVolume(), 0.0f);
    EXPECT_EQ(solver.m_vDragForce, float3{});
}

TEST_F(BuoyancySolverTest, NormalPressurePushesPerTriangleAndNotAtTheCentre)
{
    CPhysActor* pBox = FloatingBox({0.5f, 0.5f, 0.5f}, 1.0f, {0.0f, 0.0f, 0.0f});
    pBox->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
    pBox->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    const float4x3 pose(float3x3::Identity(), {0.0f, 0.0f, 0.0f});
    auto pMesh = BoxMesh({0.5f, 0.5f, 0.5f}, pose);
    CBuoyancySolver solver;
    solver.m_bNormalPressure = 1;
    solver.ResetResults();
    // While the actor is locked, its forces gather in m_vPendingForce instead of reaching the
    // simulation, so the test can read their sum. Half of the unit cube is under water: 0.5 * 1000
    // * 9.8 = 4900 upwards, as the side faces cancel out vertically.
    pBox->SetLocked(true);
    solver.SolveShape(*pBox, pose, *pMesh);
    // Only the submerged triangles' pressure forces were held: their sum lifts.
    EXPECT_GT(pBox->m_vPendingForce.y, 0.0f);
    EXPECT_NEAR(pBox->m_vPendingForce.y, 0.5f * 1000.0f * 9.8f, 1.0f);
    EXPECT_GT(Length(solver.GetResult().vForce), 0.0f);
    pBox->SetLocked(false);
    // Dropped so that the held force cannot act in a later step.
    pBox->m_vPendingForce = {};
}

TEST_F(BuoyancySolverTest, TriangleSubmersionTable)
{
    CBuoyancySolver solver;
    // The nines are a marker: a dry triangle must return 0 and leave the point alone, while a wet
    // one overwrites it with the centroid of its wet part, x = (0 + 1 + 0) / 3 for the first.
    float3 vPoint{9, 9, 9};
    EXPECT_EQ(solver.GetTriangleSubmersion({0, -1, 0}, {1, -1, 0}, {0, -1, 1}, vPoint), 1.0f);
    EXPECT_NEAR(vPoint.x, 1.0f / 3.0f, 1e-6f);
    vPoint = {9, 9, 9};
    EXPECT_EQ(solver.GetTriangleSubmersion({0, 1, 0}, {1, 1, 0}, {0, 1, 1}, vPoint), 0.0f);
    EXPECT_EQ(vPoint, (float3{9, 9, 9}));
    // One corner is 0.01 above water and two are 1 below, so the dry tip reaches 0.01 / 1.01,
    // about 1%, along its two edges. The result must fall just short of 1 and the centroid barely
    // move.
    const float fBarely = solver.GetTriangleSubmersion({0, -1, 0}, {1, -1, 0}, {0, 0.01f, 1}, vPoint);
    EXPECT_GT(fBarely, 0.99f);
    EXPECT_LT(fBarely, 1.0f);
    EXPECT_NEAR(vPoint.z, 1.0f / 3.0f, 0.01f);
    // A corner exactly at the surface counts as under water.
    EXPECT_EQ(solver.GetTriangleSubmersion({0, 0, 0}, {1, -1, 0}, {0, -1, 1}, vPoint), 1.0f);
}

// Real steps: a box of half the water's density floats half out, and stays.
TEST_F(BuoyancySolverTest, FloatingBoxSettlesAtItsDraftAndStays)
{
    // The box holds 2 * 1 * 2 = 4 units of volume and weighs 2000, so it must displace 2 units of
    // water: a draft of 0.5, which puts its centre at y = 0. It starts 0.3 too high, with its
    // bottom still wet.
    CPhysActor* pBox = FloatingBox({1.0f, 0.5f, 1.0f}, 500.0f, {0.0f, 0.3f, 0.0f});
    pBox->GetShape(0)->m_bFloating = true;
    pBox->GetShape(0)->CreateWaterMesh();
    RunSteps(600);
    EXPECT_NEAR(pBox->GetGlobalPosition().y, 0.0f, 0.02f);
    const float3 vPos = pBox->GetGlobalPosition();
    // A long second run catches slow drift: a small sideways force left over in each step would
    // add up here.
    RunSteps(3600);
    EXPECT_NEAR(pBox->GetGlobalPosition().y, 0.0f, 0.02f);
    EXPECT_NEAR(pBox->GetGlobalPosition().x, vPos.x, 0.05f);
    EXPECT_NEAR(pBox->GetGlobalPosition().z, vPos.z, 0.05f);
    EXPECT_TRUE(pBox->m_bInWater);
}

TEST_F(BuoyancySolverTest, HeeledBoxRightsItself)
{
    CPhysActor* pBox = FloatingBox({1.0f, 0.5f, 1.0f}, 500.0f, {0.0f, 0.0f, 0.0f});
    pBox->GetShape(0)->m_bFloating = true;
    pBox->GetShape(0)->CreateWaterMesh();
    // The up axis starts at cos(0.2) = 0.980, and the 0.995 asked for below is cos(0.1), so at
    // least half of the heel must go. The box is wider than it is tall, which makes it stable
    // upright.
    pBox->SetGlobalPose(float4x3(MatrixRotationZ3x3(0.2f), {0.0f, 0.0f, 0.0f}));
    RunSteps(900);
    const float3 up = pBox->GetGlobalPose().Row(1);
    EXPECT_GT(up.y, 0.995f);
    EXPECT_LT(Length(pBox->GetAngularVelocity()), 0.05f);
}

TEST_F(BuoyancySolverTest, WavesReachEverySampleAndMoveTheBox)
{
    // The wave swings 0.8 from trough to crest with a period of about 3.1 seconds, so the run sees
    // several crests; the box has to follow at least 0.3 of that.
    FunctionWater water([](float x, float, float t) { return 0.4f * std::sin(0.5f * x + 2.0f * t); });
    CPhysActor* pBox = FloatingBox({1.0f, 0.5f, 1.0f}, 500.0f, {0.0f, 0.0f, 0.0f});
    pBox->GetShape(0)->m_bFloating = true;
    pBox->GetShape(0)->CreateWaterMesh();
    float fLow = 1e9f, fHigh = -1e9f;
    for (int i = 0; i < 600; ++i) {
        RunSteps(1);
        fLow = std::min(fLow, pBox->GetGlobalPosition().y);
        fHigh = std::max(fHigh, pBox->GetGlobalPosition().y);
    }
    EXPECT_GT(fHigh - fLow, 0.3f);
    EXPECT_GT(water.m_nQueries, 0);
    // The sampled heights are the wave's at each world vertex.
    CBuoyancySolver& shapeSolver = *pBox->GetShape(0)->m_pBuoyancySolver;
    const WaterMesh& mesh = *pBox->GetShape(0)->GetWaterMesh();
    // The stored heights belong to the last solve, so the comparison needs the wave time that
    // solve used and the world vertices it left behind.
    const float t = PhysicsAPI::Instance().GetBuoyancySolver()->GetWaveState()->fTime;
    for (uint32_t i = 0; i < mesh.m_nVertices; ++i)
        EXPECT_NEAR(shapeSolver.m_vecHeights[i], 0.4f * std::sin(0.5f * mesh.m_vecWorldVertices[i].x + 2.0f * t), 1e-4f);
}

TEST_F(BuoyancySolverTest, UninitialisedWaterIsFlat)
{
    // The false marks the water as not ready. Its height of 5 would lift the box far off, so
    // resting at 0 with no queries shows that it was never asked.
    FunctionWater pending([](float, float, float) { return 5.0f; }, false);
    CPhysActor* pBox = FloatingBox({1.0f, 0.5f, 1.0f}, 500.0f, {0.0f, 0.0f, 0.0f});
    pBox->GetShape(0)->m_bFloating = true;
    pBox->GetShape(0)->CreateWaterMesh();
    RunSteps(600);
    EXPECT_NEAR(pBox->GetGlobalPosition().y, 0.0f, 0.05f);
    EXPECT_EQ(pending.m_nQueries, 0);
}

TEST_F(BuoyancySolverTest, NanWaterHeightChangesNothing)
{
    FunctionWater broken([](float, float, float) { return std::nanf(""); });
    CPhysActor* pBox = FloatingBox({1.0f, 0.5f, 1.0f}, 500.0f, {0.0f, 0.0f, 0.0f});
    pBox->GetShape(0)->m_bFloating = true;
    pBox->GetShape(0)->CreateWaterMesh();
    // With gravity off, a skipped solve leaves the box still. Had the NaN been replaced by a flat
    // surface, the half-sunk box would be pushed upwards, so the height check also rules that out.
    pBox->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
    RunSteps(60);
    EXPECT_TRUE(IsValidFloat3(pBox->GetGlobalPosition()));
    EXPECT_NEAR(pBox->GetGlobalPosition().y, 0.0f, 1e-4f);
}

} // namespace
