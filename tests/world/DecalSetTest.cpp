/*
 * Tests how a surface keeps its shot marks and how a single mark is cut from the surface's
 * triangles. The first group fills a set with ready-made marks and watches which ones give way, by
 * age, overlap or vertex count, and whether their emitters are stopped through the particle
 * service. The second group builds a mark on a small quad from a ray hit and checks its shared
 * vertices, texture coordinates and opacity. The groups do not depend on each other: the set never
 * sees a built mark, and the builder needs no set.
 */
#include "world/DecalSet.h"
#include "world/GeometricDecal.h"
#include "world/WorldServices.h"

#include "scene/BulletData.h"
#include "scene/CCollisionSurface.h"
#include "scene/MaterialData.h"

#include "../core/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records which emitters were stopped.
struct StopRecorder : WorldParticles {
    void StopEmitter(CAbstract3DObject* pEmitter) override { stopped.push_back(pEmitter); }
    std::vector<CAbstract3DObject*> stopped;
};

class DecalSetTest : public ::testing::Test {
protected:
    void SetUp() override { WorldParticles::Set(&m_particles); }
    // The fixture holds on to the emitters it made until here, so a test can compare the stopped
    // pointers with m_emitters even after their marks are gone.
    void TearDown() override
    {
        WorldParticles::Set(nullptr);
        for (CAbstract3DObject* p : m_emitters)
            p->Release();
        m_pSet->Release();
    }
    // A relief mark of n vertices at a point with an emitter.
    DECAL Mark(const float3& vcCentre, float fSize, uint32_t nVertices = 3)
    {
        DECAL decal;
        decal.vCentre = vcCentre;
        decal.fSize = fSize;
        // The vertices are only counted and never read, so their contents are left unset. The
        // index count stays 3 whatever the vertex count.
        decal.aVertices.SetSize(nVertices);
        decal.aIndices.SetSize(3);
        m_emitters.push_back(new CAbstract3DObject);
        decal.pEmitter.Reset(m_emitters.back());
        return decal;
    }

    StopRecorder m_particles;
    std::vector<CAbstract3DObject*> m_emitters;
    DecalSet* m_pSet = new DecalSet;
};

// Sixteen places are used as a ring. The mark with i = 16 at x = 160 takes place 0, while place 1
// still holds the one at x = 10.
TEST_F(DecalSetTest, TheSeventeenthMarkReplacesTheFirst)
{
    for (int i = 0; i < 17; ++i)
        m_pSet->AddDecal(Mark({float(i) * 10.0f, 0, 0}, 1.0f));
    ASSERT_EQ(m_pSet->GetDecalCount(), 16u);
    // The position names the place just written, not the next one: it is 0 now, and the next mark
    // goes to place 1.
    EXPECT_EQ(m_pSet->GetRingPosition(), 0u);
    EXPECT_FLOAT_EQ(m_pSet->GetDecal(0).vCentre.x, 160.0f);
    EXPECT_FLOAT_EQ(m_pSet->GetDecal(1).vCentre.x, 10.0f);
    // 16 x 3 = 48, so the replaced mark's counts were taken off again; otherwise the total would
    // be 51.
    EXPECT_EQ(m_pSet->GetTotalVertices(), 48u);
    EXPECT_EQ(m_pSet->GetTotalIndices(), 48u);
    ASSERT_EQ(m_particles.stopped.size(), 1u);
    EXPECT_EQ(m_particles.stopped[0], m_emitters[0]);
    // The next one replaces the second oldest.
    m_pSet->AddDecal(Mark({170, 0, 0}, 1.0f));
    EXPECT_FLOAT_EQ(m_pSet->GetDecal(1).vCentre.x, 170.0f);
}

// The new mark at x = 0.5 is 0.5 and 1.0 away from the overlapped ones and 49.5 from the other.
// With overlapped marks at both ends of the array, removing one must not make the search skip the
// other.
TEST_F(DecalSetTest, ReplacingRemovesEveryOverlappedMarkAndStopsItsEmitter)
{
    m_pSet->AddDecal(Mark({0, 0, 0}, 1.0f));     // overlapped
    m_pSet->AddDecal(Mark({50, 0, 0}, 1.0f));    // apart
    m_pSet->AddDecal(Mark({1.5f, 0, 0}, 1.0f));  // overlapped, last in the array
    // Without leave to replace, an overlap is refused and the set stays as it was.
    EXPECT_FALSE(m_pSet->MakeRoom({0.5f, 0, 0}, 1.0f, false));
    EXPECT_TRUE(m_pSet->MakeRoom({0.5f, 0, 0}, 1.0f, true));
    ASSERT_EQ(m_pSet->GetDecalCount(), 1u);
    EXPECT_FLOAT_EQ(m_pSet->GetDecal(0).vCentre.x, 50.0f);
    EXPECT_EQ(m_pSet->GetTotalVertices(), 3u);
    EXPECT_EQ(m_particles.stopped.size(), 2u);
    // The same request now passes without replacing. MakeRoom only clears the space and adds no
    // mark itself.
    EXPECT_TRUE(m_pSet->MakeRoom({0.5f, 0, 0}, 1.0f, false));
}

// The set is empty, so the size alone decides: 0.1 is refused and 0.2 is accepted, with or without
// replacing.
TEST_F(DecalSetTest, TinyMarksAreRefused)
{
    EXPECT_FALSE(m_pSet->MakeRoom({0, 0, 0}, 0.1f, false));
    EXPECT_TRUE(m_pSet->MakeRoom({0, 0, 0}, 0.2f, false));
    EXPECT_TRUE(m_pSet->MakeRoom({0, 0, 0}, 0.2f, true));
}

// Three marks would make 90000 vertices. Dropping the oldest leaves 60000, so marks can go long
// before the sixteen places are full.
TEST_F(DecalSetTest, TheOldestMarksGoBeforeVerticesPassTheIndexRange)
{
    m_pSet->AddDecal(Mark({0, 0, 0}, 1.0f, 30000));
    m_pSet->AddDecal(Mark({10, 0, 0}, 1.0f, 30000));
    m_pSet->AddDecal(Mark({20, 0, 0}, 1.0f, 30000));
    ASSERT_EQ(m_pSet->GetDecalCount(), 2u);
    EXPECT_EQ(m_pSet->GetTotalVertices(), 60000u);
    EXPECT_EQ(m_particles.stopped.size(), 1u);
    EXPECT_EQ(m_particles.stopped[0], m_emitters[0]);
}

// A unit quad in z = 0 facing +z, cut along its diagonal.
class PatchTest : public ::testing::Test {
protected:
    // The vertices and corners come first, because the planes, neighbours and sphere tree are
    // built from them.
    void SetUp() override
    {
        const float3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (const float3& v : p)
            m_surface.m_aVertices.Add({v, {0, 0, 1}, 1.0f});
        // Triangles 0-1-2 and 0-2-3 share the edge from corner 0 to corner 2.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            m_surface.m_aCorners.Add({i, 0, 0});
        m_surface.m_aSubsetNames.Add(StringA("hull"));
        m_surface.BuildPlanesAndNeighbours();
        m_surface.BuildVertexTriangles();
        m_surface.BuildSphereTree();
        m_bullet.vcTexCoords0 = {0, 0, 1, 1};
        // The middle of this rectangle is 0.25 in both directions, which is where the hit point's
        // texture coordinates are expected.
        m_bullet.vcTexCoords1 = {0, 0, 0.5f, 0.5f};
        m_material.fSpecularIntensity = 0.5f;
    }
    // Builds a mark of size 1 from a single hit on the first triangle, without asking for a
    // geometric part. The result stays in m_decal, which the next call reuses.
    bool BuildAt(const float3& vcPoint, const float3& vcShot)
    {
        ARRAY<CCollisionSurface::RAYHIT> hits;
        hits.Add({0, 0, 0, 1, vcPoint});
        m_decal.fSize = 1.0f;
        return GeometricDecal::Build(m_surface, m_decal, vcShot, m_material, m_bullet, hits, false);
    }

    CCollisionSurface m_surface;
    BulletData m_bullet;
    MaterialData m_material;
    DECAL m_decal;
};

TEST_F(PatchTest, TwoTrianglesSharingAnEdgeGiveFourVerticesAndTheCentreAtAQuarter)
{
    ASSERT_TRUE(BuildAt({0, 0, 0}, {0, 0, -1}));
    // Six corners but four vertices: the two on the shared edge are stored once.
    EXPECT_EQ(m_decal.aVertices.GetSize(), 4u);
    ASSERT_EQ(m_decal.aIndices.GetSize(), 6u);
    // The indices follow the corners 0, 1, 2, 0, 2, 3, so places 0 and 3 name one vertex and
    // places 2 and 4 another.
    EXPECT_EQ(m_decal.aIndices[0], m_decal.aIndices[3]);
    EXPECT_EQ(m_decal.aIndices[2], m_decal.aIndices[4]);
    // The first index belongs to the corner at the origin, which is also the hit point.
    const DECALVERTEX& centre = m_decal.aVertices[m_decal.aIndices[0]];
    EXPECT_FLOAT_EQ(centre.vDecalUv.x, 0.25f);
    EXPECT_FLOAT_EQ(centre.vDecalUv.y, 0.25f);
    EXPECT_FLOAT_EQ(centre.vRatios.x, 0.5f);
    EXPECT_FLOAT_EQ(centre.fSpecularIntensity, 0.5f);
    EXPECT_FLOAT_EQ(m_decal.fFrameWidth, 1.0f);
    EXPECT_FLOAT_EQ(m_decal.vNormal.z, 1.0f);
    EXPECT_FLOAT_EQ(centre.fPatchRadius, 1.414213f);
    for (const DECALVERTEX& v : m_decal.aVertices)
        EXPECT_FLOAT_EQ(v.fOpacity, 1.0f);
    EXPECT_EQ(m_decal.pGeometric, nullptr);
}

TEST_F(PatchTest, OpacityFollowsWeightAndTheShotAndNeverGoesNegative)
{
    struct Case {
        float fWeight;
        float3 vcShot;
        float fOpacity;
    };
    // The surface faces +z, so a shot's z with its sign turned tells how squarely it hits: 0.8
    // still gives full opacity, 0.43589 gives none, and a shot from behind is held at 0.
    const Case cases[] = {
        {1.0f, {0, 0, -1}, 1.0f},        // head on
        {0.99f, {0, 0, -1}, 0.0f},       // weight below one
        {1.0f, {0, 0, 1}, 0.0f},         // from behind
        {1.0f, {0.6f, 0, -0.8f}, 1.0f},  // 37 degrees off
        {1.0f, {0.9f, 0, -0.43589f}, 0.0f},
    };
    for (const Case& c : cases) {
        // The weights are changed in place; the planes and the tree from SetUp remain in use.
        for (CCollisionSurface::VERTEX& v : m_surface.m_aVertices)
            v.fWeight = c.fWeight;
        // A mark that comes out fully transparent is still built and reported as a success.
        ASSERT_TRUE(BuildAt({0, 0, 0}, c.vcShot));
        for (const DECALVERTEX& v : m_decal.aVertices)
            EXPECT_FLOAT_EQ(v.fOpacity, c.fOpacity) << c.fWeight << " " << c.vcShot.x;
    }
}

TEST_F(PatchTest, AHitOffTheSurfaceMakesNoMark)
{
    ARRAY<CCollisionSurface::RAYHIT> none;
    m_decal.fSize = 1.0f;
    EXPECT_FALSE(GeometricDecal::Build(m_surface, m_decal, {0, 0, -1}, m_material, m_bullet, none, false));
    ARRAY<CCollisionSurface::RAYHIT> wild;
    // The quad has two triangles, so number 99 does not exist; the build has to return false
    // instead of reading past the end.
    wild.Add({99, 0, 0, 1, {0, 0, 0}});
    EXPECT_FALSE(GeometricDecal::Build(m_surface, m_decal, {0, 0, -1}, m_material, m_bullet, wild, false));
}

TEST_F(PatchTest, ABulletWithoutAMarkMeshGetsNoGeometricPart)
{
    ARRAY<CCollisionSurface::RAYHIT> hits;
    hits.Add({0, 0, 0, 1, {0, 0, 0}});
    m_decal.fSize = 1.0f;
    // The last argument asks for the geometric part, which BuildAt does not do. The bullet has
    // only texture coordinates, so the flat mark is built and the pointer stays null.
    ASSERT_TRUE(GeometricDecal::Build(m_surface, m_decal, {0, 0, -1}, m_material, m_bullet, hits, true));
    EXPECT_EQ(m_decal.pGeometric, nullptr);
}

} // namespace
