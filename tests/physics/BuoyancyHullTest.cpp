/*
 * Takes buoyancy hulls from loading to floating. Meshes made by HullRecords or read from a built
 * file are turned into triangles by Build, Solve works out volume and force against a water
 * medium, and the long runs let the physics steps apply that to an actor. The fixture sets up a
 * new PhysicsAPI for each test and serves meshes through HullMeshSource; it also owns the actors,
 * which have to go before the API does.
 */
#include "DataFolderFixture.h"
#include "TestWater.h"

#include "physics/BuoyancyMesh.h"
#include "physics/HullMeshSource.h"
#include "physics/PVQRecords.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "scene/XMesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace {

class BuoyancyHullTest : public physicstest::DataFolderFixture {
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        // Drops an instance that another test may have left, so that Init starts from a new one.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        // Loads a mesh at its first request and keeps it by path. The map owns the mesh, so the
        // returned pointer stays good until the fixture goes. A failed load leaves a null entry,
        // which returns null and is tried again at the next request.
        HullMeshSource::Set([this](const StringA& sPath) -> const XMesh* {
            auto& pMesh = m_meshes[sPath.c_str()];
            if (!pMesh) {
                pMesh = std::make_unique<XMesh>();
                if (!pMesh->LoadFromFile(sPath))
                    pMesh.reset();
            }
            return pMesh.get();
        });
    }
    void TearDown() override
    {
        // The order matters: the actors wrap SDK objects that belong to the physics instance, so
        // they go first. The mesh source is cleared because its lambda holds this fixture's
        // address.
        m_actors.clear();
        HullMeshSource::Set(nullptr);
        PhysicsAPI::DestroyInstance();
        DataFolderFixture::TearDown();
    }

    // The fixture keeps ownership; the returned pointer is good until TearDown clears the list.
    CPhysActor* Actor(const float3& vPos, float fMass)
    {
        m_actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
        CPhysActor* pActor = m_actors.back().get();
        pActor->GetSDKActor()->setMass(fMass);
        pActor->SetGlobalPosition(vPos);
        return pActor;
    }

    // Moves the clock on by one step length per call and carries the time over, so Run(1200)
    // followed by Run(3600) is one unbroken simulation.
    void Run(int nSteps)
    {
        PhysicsAPI& api = PhysicsAPI::Instance();
        for (int i = 0; i < nSteps; ++i) {
            m_fTime += api.GetStep();
            api.Step(m_fTime);
        }
    }

    // Needs KORVANE_BIN in the environment, naming the folder that holds the built gamedata.
    std::string BuiltHull() const
    {
        return std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Elco/buoyancy.vq";
    }

    float m_fTime = 1.0f;
    std::map<std::string, std::unique_ptr<XMesh>> m_meshes;
    std::vector<std::unique_ptr<CPhysActor>> m_actors;
};

// A mesh of one subset: positions at a stride, and indices.
XMesh HullRecords(const std::vector<float3>& points, const std::vector<uint32_t>& indices, uint16_t wStride = 12,
                  bool bPosition = true)
{
    XMesh mesh;
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    // Without a position the same bytes are declared as normals, so only the kind of element is
    // wrong and the sizes still fit.
    if (bPosition)
        stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    else
        stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    // Set after AddElement, so that the requested stride stands even when it does not fit the
    // 12-byte element.
    stream.m_wStride = wStride;
    stream.m_aData.SetSize(uint32_t(points.size() * wStride));
    // A stride below 12 leaves the data unfilled: four points at stride 8 have 32 bytes, and a
    // 12-byte copy at offset 24 would run past them.
    for (size_t i = 0; i < points.size() && wStride >= 12; ++i)
        std::memcpy(stream.m_aData.GetData() + i * wStride, &points[i], 12);
    subset.m_nVertexCount = uint32_t(points.size());
    for (uint32_t i : indices)
        subset.m_aIndices.Add(i);
    return mesh;
}

TEST_F(BuoyancyHullTest, LoadingFollowsTheExtensionAndLogsAMissingFile)
{
    std::filesystem::copy_file(BuiltHull(), GameData() / "boat.vq");
    BuoyancyMesh hull(nullptr);
    // The file on disk is boat.vq: blanks around the name are dropped, and the extension counts in
    // either letter case.
    EXPECT_TRUE(hull.LoadFromFile("  boat.VQ \t\n"));
    EXPECT_GT(hull.GetTriangleCount(), 0u);
    // Another extension is turned down without a warning; only a .vq name that cannot be loaded
    // logs one.
    EXPECT_FALSE(hull.LoadFromFile("boat.xml"));
    EXPECT_EQ(CountLog("can't load water buoyancy hull!", Logger::Warning), 0u);
    EXPECT_FALSE(hull.LoadFromFile("missing.vq"));
    EXPECT_EQ(CountLog("can't load water buoyancy hull!", Logger::Warning), 1u);
}

TEST_F(BuoyancyHullTest, BuildReversesTheWindingAndIgnoresAStrayIndex)
{
    // Stride 20 leaves 8 unused bytes after each position. Seven indices make the triangles 0,1,2
    // and 1,3,2, with the last 3 left over.
    const XMesh mesh = HullRecords({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2, 3}, 20);
    BuoyancyMesh hull(nullptr);
    ASSERT_TRUE(hull.Build(mesh));
    ASSERT_EQ(hull.GetTriangleCount(), 2u);
    // The triangle 0,1,2 is stored as 0,2,1. Its edges (0,0,1) and (1,0,0) then have the cross
    // product (0,1,0), which gives the upward normal and the area 1 / 2 = 0.5.
    const BuoyancyMesh::HullTriangle& t = hull.GetTriangle(0);
    EXPECT_EQ(t.i[0], 0u);
    EXPECT_EQ(t.i[1], 2u);
    EXPECT_EQ(t.i[2], 1u);
    EXPECT_FLOAT_EQ(t.fArea, 0.5f);
    EXPECT_EQ(t.vNormal, (float3{0, 1, 0}));
    AABB bounds;
    hull.GetLocalBounds(bounds);
    EXPECT_EQ(bounds.m_vcMax, (float3{1, 0, 1}));
}

TEST_F(BuoyancyHullTest, GeneratedHullIsClosedWithOutwardNormals)
{
    XMesh mesh;
    ASSERT_TRUE(mesh.LoadFromFile(BuiltHull().c_str()));
    BuoyancyMesh hull(nullptr);
    ASSERT_TRUE(hull.Build(mesh));
    double volume = 0.0;
    const auto& v = hull.GetLocalVertices();
    for (uint32_t t = 0; t < hull.GetTriangleCount(); ++t) {
        const auto& tri = hull.GetTriangle(t);
        // Adds the signed tetrahedron between the origin and each triangle. Over a closed surface
        // with outward winding the sum is the enclosed volume; reversed winding would make it
        // negative.
        volume += Dot(v[tri.i[0]], Cross(v[tri.i[1]], v[tri.i[2]])) / 6.0;
        // Each convex piece (the wedge aft of z = 6, the bow before it) has
        // its normals pointing away from a point inside it.
        const bool bWedge = tri.vCentroid.z < 5.99f || (tri.vCentroid.z < 6.01f && tri.vNormal.z > 0.0f);
        // Both pieces can have faces on the seam at z = 6, where the centroid cannot tell them
        // apart. There a normal towards +z marks the front of the wedge, and the rest count as
        // bow.
        const float3 vInside = bWedge ? float3{0, 0, -3} : float3{0, 0, 8};
        EXPECT_GT(Dot(tri.vNormal, tri.vCentroid - vInside), 0.0f) << t;
    }
    // The wedge (6 x 2.2 x 18, half of it below the deck line) and the bow.
    EXPECT_GT(volume, 100.0);
}

TEST_F(BuoyancyHullTest, RecordsThatWouldBeReadOutOfBoundsAreRefused)
{
    const std::vector<float3> quad = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    struct Case {
        const char* pszName;
        XMesh mesh;
    };
    // The quad has vertices 0 to 3, so index 4 is the first one outside; a stride of 8 has room
    // for only two of the three floats.
    Case cases[] = {
        {"index past the vertices", HullRecords(quad, {0, 1, 4})},
        {"no position element", HullRecords(quad, {0, 1, 2}, 12, false)},
        {"stride below 12", HullRecords(quad, {0, 1, 2}, 8)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Emptied for each case, so that the count below means exactly one message per refusal.
        m_log.clear();
        BuoyancyMesh hull(nullptr);
        EXPECT_FALSE(hull.Build(c.mesh));
        EXPECT_EQ(hull.GetTriangleCount(), 0u);
        EXPECT_EQ(m_log.size(), 1u);
    }
    XMesh shortData = HullRecords(quad, {0, 1, 2});
    // Four vertices at stride 12 need 48 bytes; 40 end inside the last one, which starts at 36.
    shortData.m_aLevels[0].m_aSubsets[0].m_aStreams[0].m_aData.SetSize(40);
    BuoyancyMesh hull(nullptr);
    EXPECT_FALSE(hull.Build(shortData));
    XMesh empty;
    EXPECT_FALSE(hull.Build(empty));
}

TEST_F(BuoyancyHullTest, BoxHullTrianglesAndCorners)
{
    std::unique_ptr<BuoyancyMesh> pHull(BuoyancyMesh::CreateBoxHull(nullptr, {{0, 0, 0}, {2, 1, 4}}));
    EXPECT_STREQ(pHull->m_sName.c_str(), "no_mesh_file");
    struct Case {
        uint32_t t;
        float fArea;
        float3 vNormal;
    };
    // The box measures 2 x 1 x 4 and each face is two triangles: an x face has 1 * 4 / 2 = 2, a y
    // face 2 * 4 / 2 = 4 and a z face 2 * 1 / 2 = 1.
    for (const Case& c : {Case{0, 2, {-1, 0, 0}}, Case{1, 2, {-1, 0, 0}}, Case{8, 4, {0, -1, 0}}, Case{9, 4, {0, -1, 0}},
                          Case{2, 1, {0, 0, 1}}, Case{10, 4, {0, 1, 0}}}) {
        EXPECT_FLOAT_EQ(pHull->GetTriangle(c.t).fArea, c.fArea) << c.t;
        EXPECT_EQ(pHull->GetTriangle(c.t).vNormal, c.vNormal) << c.t;
    }
    // Made while the first hull is alive, to show that each keeps its own corners. Corner 6 is the
    // maximum corner of the box.
    std::unique_ptr<BuoyancyMesh> pOther(BuoyancyMesh::CreateBoxHull(nullptr, {{-1, -1, -1}, {1, 1, 1}}));
    EXPECT_EQ(pHull->GetLocalVertices()[6], (float3{2, 1, 4}));
    EXPECT_EQ(pOther->GetLocalVertices()[6], (float3{1, 1, 1}));
}

TEST_F(BuoyancyHullTest, SimpleModeCountsFacesBelowThePlaneWithoutTheCap)
{
    CPhysActor* pCube = Actor({0.0f, 0.25f, 0.0f}, 1.0f);
    std::unique_ptr<BuoyancyMesh> pHull(BuoyancyMesh::CreateBoxHull(pCube, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
    // Moved after the hull was made, so the volume has to come from the actor's present pose and
    // not from the one at creation.
    pCube->SetGlobalPosition({0.0f, -0.25f, 0.0f});
    float3 vCentre;
    // Seen from the cube's centre, the bottom adds 1 * 0.5 / 3 = 1/6, and the four sides, under
    // water for 0.75 of their height, add 4 * 0.75 * 0.5 / 3 = 1/2, together 2/3. The cap in the
    // plane would add 1 * 0.25 / 3 = 1/12 and bring it to the full 0.75.
    EXPECT_NEAR(pHull->VolumeBelowPlane({0, 1, 0}, 0.0f, vCentre), 2.0f / 3.0f, 1e-5f);
    // Wholly above the plane: nothing in either mode, whatever the waves.
    physicstest::TestWater waves([](float, float, float) { return 50.0f; });
    pHull->m_fWaterHeightMul = 1.0f;
    // The underside is now at 0.6 - 0.5 = 0.1, above the plane, though far below the waves of
    // height 50.
    pCube->SetGlobalPosition({0.0f, 0.6f, 0.0f});
    for (bool bSimple : {true, false}) {
        pHull->m_bSimpleMode = bSimple;
        BuoyancyResult r;
        // A leftover value that Solve has to clear even when it returns false.
        r.fVolume = 9.0f;
        EXPECT_FALSE(pHull->Solve(PhysicsAPI::Instance().GetWaterMedium(), r));
        EXPECT_EQ(r.fVolume, 0.0f);
        EXPECT_EQ(r.vForce, float3{});
    }
}

TEST_F(BuoyancyHullTest, FullModeWavesAreScaledAndClampedAndDragIsCapped)
{
    physicstest::TestWater waves([](float x, float, float) { return x * 10.0f; });
    CPhysActor* pCube = Actor({0.0f, 0.0f, 0.0f}, 1000.0f);
    // Without gravity, and with buoyancy switched off below, the single step leaves the cube in
    // place and its corners at x = -1 and 1.
    pCube->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
    auto* pHull = BuoyancyMesh::CreateBoxHull(pCube, {{-1, -1, -1}, {1, 1, 1}});
    pCube->SetBuoyancyMesh(pHull);
    pCube->SetBuoyancy(false);
    Run(1); // the step takes the water's snapshot
    struct Case {
        float fMul;
        float fExpectAtPlusOne;
    };
    // The wave at x = 1 is 10 high. A multiplier of 0.25 gives 2.5, while 1.0 would give 10 and is
    // held at 5. The limit comes after the scaling: the other way round, 0.25 would give 1.25.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 2.5f}, Case{1.0f, 5.0f}}) {
        pHull->ApplyCoefficients(-1.0f, -1.0f, -1.0f, c.fMul);
        BuoyancyResult r;
        pHull->Solve(PhysicsAPI::Instance().GetWaterMedium(), r);
        for (size_t k = 0; k < pHull->GetLocalVertices().size(); ++k)
            if (pHull->GetLocalVertices()[k].x > 0.0f)
                EXPECT_FLOAT_EQ(pHull->m_heights[k], c.fExpectAtPlusOne) << c.fMul;
    }
    // Drag at 50 m/s is the drag at 35 m/s.
    pHull->ApplyCoefficients(-1.0f, -1.0f, -1.0f, 0.0f);
    float3 vDrag[2];
    const float speeds[2] = {50.0f, 35.0f};
    for (int i = 0; i < 2; ++i) {
        // Pose and spin are put back before each solve, so that the two measurements differ in
        // speed alone.
        pCube->SetGlobalPose(float4x3::Identity());
        pCube->SetLinearVelocity({speeds[i], 0.0f, 0.0f});
        pCube->SetAngularVelocity({});
        BuoyancyResult r;
        pCube->SetLocked(true);
        ASSERT_TRUE(pHull->Solve(PhysicsAPI::Instance().GetWaterMedium(), r));
        pCube->SetLocked(false);
        pCube->m_vPendingForce = {};
        vDrag[i] = r.vForce;
    }
    EXPECT_NEAR(vDrag[0].x, vDrag[1].x, std::fabs(vDrag[1].x) * 1e-3f);
    // Equal values could also mean no drag at all; a negative force shows that it acts against the
    // motion along +x.
    EXPECT_LT(vDrag[1].x, 0.0f);
}

TEST_F(BuoyancyHullTest, GeneratedHullFloatsSteadyAndRightsItself)
{
    XMesh mesh;
    ASSERT_TRUE(mesh.LoadFromFile(BuiltHull().c_str()));
    CPhysActor* pBoat = Actor({0.0f, 0.0f, 0.0f}, 50000.0f);
    pBoat->GetSDKActor()->setMassSpaceInertiaTensor({300000.0f, 1500000.0f, 1300000.0f});
    pBoat->SetLinearDamping(0.3f);
    pBoat->SetAngularDamping(0.5f);
    auto* pHull = new BuoyancyMesh(pBoat);
    ASSERT_TRUE(pHull->Build(mesh));
    pBoat->SetBuoyancyMesh(pHull);
    ASSERT_EQ(pBoat->GetBuoyancySolveFlags(), 0x20u);
    // Starts with a heel of 0.35 radians, about 20 degrees, which the hull has to undo by itself.
    pBoat->SetGlobalPose(float4x3(MatrixRotationZ3x3(0.35f), {0.0f, 0.0f, 0.0f}));
    Run(1200);
    const float fDraft = pBoat->GetGlobalPosition().y;
    // The y part of the actor's up axis is the cosine of its tilt: about 0.94 at the start, and
    // above 0.99 once the tilt is under some 8 degrees.
    EXPECT_GT(pBoat->GetGlobalPose().Row(1).y, 0.99f);
    Run(3600);
    // Three times as many steps again may shift the height by only 2 % of 2.2, which is 0.044, so
    // slow sinking or lasting bobbing would show.
    EXPECT_NEAR(pBoat->GetGlobalPosition().y, fDraft, 0.02f * 2.2f);
    EXPECT_TRUE(pBoat->m_bInWater);
}

TEST_F(BuoyancyHullTest, SimpleModeHoldsACrateAfloat)
{
    CPhysActor* pCrate = Actor({0.0f, 0.0f, 0.0f}, 400.0f);
    pCrate->SetLinearDamping(0.5f);
    pCrate->SetAngularDamping(0.5f);
    pCrate->SetBuoyancyMesh(BuoyancyMesh::CreateBoxHull(pCrate, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
    pCrate->SetBuoyancySolveFlags(0x40);
    Run(1200);
    const float y = pCrate->GetGlobalPosition().y;
    // With the surface at y = 0, these limits mean that it cuts through the crate: at 0.5 the
    // underside would leave the water, and at -0.5 the top would go under.
    EXPECT_GT(y, -0.5f);
    EXPECT_LT(y, 0.5f);
}

} // namespace
