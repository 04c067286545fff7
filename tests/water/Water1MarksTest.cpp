// Marks on the first water surface without a device: the patches of drops and
// foam paths over the grid's own cells, the flat foam strips beyond the grid,
// and the records their draws read.
#include "config/FrameValues.h"
#include "core/RecursiveSpinLock.h"
#include "render/API3DMaterial.h"
#include "render/EffectCache.h"
#include "water/Water1.h"
#include "water/Water1Segment.h"
#include "water/WaterObject.h"

#include "Water1TestRings.h"
#include "WaterDataFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <tuple>
#include <vector>

namespace {

using watertest::TestCamera;

// Four rings whose last one ends 100 world units from the grid origin.
class Water1Marks : public watertest::WaterDataFixture {
protected:
    void SetUp() override
    {
        WaterDataFixture::SetUp();
        CurrentFrame().fGameTime = 20.0f;
        CWater1& sea = Sea();
        watertest::AddNestingRings(sea);
        sea.m_dwSectorEndDensity = 100;
        ASSERT_TRUE(sea.Load());
        m_pPatch = new API3DMaterial(m_cache, "patch", nullptr);
        m_pFlat = new API3DMaterial(m_cache, "flat", nullptr);
    }
    CWater1& Sea() { return *static_cast<CWater1*>(m_water.GetSurface(1)); }

    void Frame()
    {
        Sea().StartFrame(m_camera);
        Sea().WaitForWorker(m_camera);
    }
    // The marks as the worker left them (the main thread's wait empties the
    // draw records once it has queued them).
    void BuildOnly()
    {
        Sea().SetWorkerCount(0);
        Sea().StartFrame(m_camera);
    }
    void AddDrop(float x, float z, float r)
    {
        WaterRenderItem item;
        item.pDynamicMaterial = m_pPatch;
        item.pFlatMaterial = m_pFlat;
        item.mWorld = float4x4::Identity();
        item.mWorld.m[0][0] = r;
        item.mWorld.m[1][1] = 0.0f;
        item.mWorld.m[1][2] = r;
        item.mWorld.m[2][1] = r;
        item.mWorld.m[2][2] = 0.0f;
        item.mWorld.m[3][0] = x;
        item.mWorld.m[3][2] = z;
        item.vcColor = float4(1, 0.5f, 0.25f, 1);
        m_water.m_aRenderItems.SetSize(0);
        m_water.m_aRenderItems.Add(item);
    }
    // An active flat foam trail of that width, life 10 and upper speed 10.
    FOAM_TRAIL& AddTrail(CWaterObject& water, float fWidth, bool bPatches = true)
    {
        FOAM_TRAIL& trail = water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
        trail.bActive = true;
        trail.fWidth = fWidth;
        trail.fLifeTime = 10;
        trail.fUpperSpeed = 10;
        trail.pStripMaterial = m_pFlat;
        if (bPatches)
            trail.pPatchMaterial = m_pPatch;
        return trail;
    }
    // Every patch triangle is one of the grid's, over existing vertices.
    void ExpectGridTriangles(uint32_t dwFirst, uint32_t dwCount)
    {
        CWater1& sea = Sea();
        std::set<std::tuple<uint16_t, uint16_t, uint16_t>> grid;
        const uint16_t* pIndices = sea.GetIndices();
        for (uint32_t i = 0; i + 3 <= sea.GetGridIndexCount(); i += 3)
            grid.emplace(pIndices[i], pIndices[i + 1], pIndices[i + 2]);
        ASSERT_EQ(dwCount % 3, 0u);
        ASSERT_LE(dwFirst + dwCount, sea.GetGridIndexCount() + sea.GetFarIndexCount() + sea.GetPatchIndexCount());
        for (uint32_t i = dwFirst; i < dwFirst + dwCount; i += 3) {
            ASSERT_LT(pIndices[i], sea.GetVertexCount());
            ASSERT_TRUE(grid.count({pIndices[i], pIndices[i + 1], pIndices[i + 2]})) << i;
        }
    }

    CWaterObject m_water;
    RecursiveSpinLock m_lock;
    std::atomic<int32_t> m_bLockEnabled{0};
    EffectCache m_cache{m_lock, m_bLockEnabled};
    RefPtr<API3DMaterial> m_pPatch;
    RefPtr<API3DMaterial> m_pFlat;
    // Straight down from 40 units: all four rings, the grid to its edge.
    TestCamera m_camera{{0.3f, 40, -0.2f}, {0.3f, 0, -0.19f}, 2.4f};
};

TEST_F(Water1Marks, DropsTakeTheirOwnPatchOrTheWholeGrid)
{
    struct Case {
        float x, z, r;
        bool bPatch;  // own patch, else the whole grid
        bool bDrawn;
    };
    const Case cases[] = {
        {20, 10, 10, true, true},    // 100 > 4 x 10: its own patch
        {0, 0, 40, false, true},     // large and centred: the grid's range
        {95, 0, 10, true, true},     // partly beyond the grid: the part inside
        {80, 0, 30, false, true},    // large, its edge near the centre: the grid's range
        {90, 0, 30, true, true},     // large but far enough off centre: a patch again
        {300, 0, 10, true, false},   // wholly beyond the grid (no flat mesh here)
    };
    for (const Case& c : cases) {
        AddDrop(c.x, c.z, c.r);
        BuildOnly();
        CWater1& sea = Sea();
        ASSERT_GT(sea.GetGridIndexCount(), 0u);
        const auto& drops = sea.GetDropRecords();
        const auto& draws = sea.GetDrawRecords();
        ASSERT_EQ(drops.size(), c.bDrawn ? 1u : 0u) << c.x << " " << c.r;
        ASSERT_EQ(draws.size(), drops.size());
        if (!c.bDrawn)
            continue;
        EXPECT_EQ(draws[0].dwKind, 3u);
        EXPECT_EQ(draws[0].pMaterial, m_pPatch.Get());
        EXPECT_FALSE(drops[0].bFlatMesh);
        EXPECT_EQ(drops[0].vcColor.y, 0.5f);
        if (c.bPatch) {
            EXPECT_EQ(uint32_t(drops[0].iFirstIndex), sea.GetGridIndexCount() + sea.GetFarIndexCount());
            EXPECT_EQ(drops[0].dwIndexCount, sea.GetPatchIndexCount());
            EXPECT_LT(drops[0].dwIndexCount, sea.GetGridIndexCount());
        } else {
            EXPECT_EQ(drops[0].iFirstIndex, 0);
            EXPECT_EQ(drops[0].dwIndexCount, sea.GetGridIndexCount());
            EXPECT_EQ(sea.GetPatchIndexCount(), 0u);
        }
        ExpectGridTriangles(uint32_t(drops[0].iFirstIndex), drops[0].dwIndexCount);
    }
}

// A foam trail makes patches inside the grid and a flat strip beyond it; a
// segment that comes back inside ends the strip, and the next one outside
// starts a new one. The segment that ends at the newest point has weight and
// age 0 there.
TEST_F(Water1Marks, FoamPathsPatchInsideTheGridAndStripBeyondIt)
{
    const float t = CurrentFrame().fGameTime;
    FOAM_TRAIL& trail = AddTrail(m_water, 4);
    trail.fAlongStart = 3;
    const float xs[] = {20, 60, 120, 160, 160, 80, 40, 130};
    for (int i = 0; i < 8; ++i) {
        FOAM_TRAIL::SPOT spot;
        spot.fTime = t - 8.0f + float(i);
        spot.vcPos = float2(xs[i], 5);
        const float dir = i < 4 ? 1.0f : -1.0f;
        spot.vcDirection = float2(dir * 10.0f, 0);
        trail.lstSpots.AddTail(spot);
    }
    BuildOnly();
    CWater1& sea = Sea();
    ASSERT_GT(sea.GetFarIndexCount(), 0u);
    // Patches: the segments that reach into the grid (not 120 -> 160, nor
    // the repeated point).
    const auto& paths = sea.GetFoamPathRecords();
    ASSERT_EQ(paths.size(), 5u);
    ASSERT_EQ(sea.GetDrawRecords().size(), 5u);
    uint32_t next = sea.GetGridIndexCount() + sea.GetFarIndexCount();
    for (const CWater1::FoamPathRecord& path : paths) {
        EXPECT_EQ(uint32_t(path.iFirstIndex), next);
        next += path.dwIndexCount;
        ExpectGridTriangles(uint32_t(path.iFirstIndex), path.dwIndexCount);
        EXPECT_EQ(path.afSegment[6], 4.0f);
    }
    EXPECT_EQ(next, sea.GetGridIndexCount() + sea.GetFarIndexCount() + sea.GetPatchIndexCount());
    EXPECT_EQ(paths[0].afSegment[1], 0.0f) << "the first segment starts at weight 0";
    EXPECT_EQ(paths[0].afSegment[2], 3.0f) << "along from the trail's start";
    EXPECT_EQ(paths[0].afSegment[5], 43.0f);
    EXPECT_NEAR(paths[0].afSegment[0], 0.8f, 1e-5f);
    EXPECT_NEAR(paths[0].afSegment[4], 1.0f, 1e-5f) << "full speed, young";
    EXPECT_EQ(paths[4].afSegment[3], 0.0f) << "age 0 at the newest point";
    EXPECT_EQ(paths[4].afSegment[4], 0.0f) << "weight 0 at the newest point";
    // The frame takes p + offset to (1, 0) and q to (0, 1).
    const Water1Segment seg(float2(20, 5), float2(5, 0), float2(60, 5), float2(5, 0), 2.0f);
    auto map = [&paths](float x, float z) {
        const float* m = paths[0].afFrame;
        return float2(x * m[0] + z * m[2] + m[4], x * m[1] + z * m[3] + m[5]);
    };
    EXPECT_NEAR(map(20 + seg.op.x, 5 + seg.op.y).x, 1.0f, 1e-5f);
    EXPECT_NEAR(map(60, 5).y, 1.0f, 1e-5f);
    EXPECT_NEAR(map(40, 5).x, 0.0f, 1e-5f);

    // The strip: 60 -> 120, 120 -> 160 and 160 -> 80 in one run (4 + 2 + 2
    // vertices), then 40 -> 130 starts again (4).
    ASSERT_EQ(sea.GetStripChunks().size(), 1u);
    const Water1StripChunk& strip = sea.GetStripChunks()[0];
    EXPECT_EQ(strip.pMaterial, m_pFlat.Get());
    ASSERT_EQ(strip.dwVertexCount, 12u);
    ASSERT_EQ(strip.dwIndexCount, 24u);
    const std::vector<uint16_t> indices(sea.GetStripIndices().begin(), sea.GetStripIndices().end());
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 1, 0, 2, 3, 1, 4, 3, 2, 4, 5, 3,
                                              6, 5, 4, 6, 7, 5, 10, 9, 8, 10, 11, 9}));
    const auto& v = sea.GetStripVertices();
    EXPECT_EQ(v[0].fSide, -1.0f);
    EXPECT_EQ(v[1].fSide, 1.0f);
    EXPECT_EQ(v[0].x, 60.0f);
    EXPECT_EQ(v[8].x, 40.0f) << "the new strip starts at the segment's start";
    EXPECT_EQ(v[11].fWeight, 0.0f);
    EXPECT_EQ(v[11].fAge, 0.0f);
    EXPECT_EQ(v[3].fAlong, 3.0f + 40.0f + 60.0f);

    // Without materials (a spot foam) the trail draws nothing.
    trail.pPatchMaterial.Reset();
    trail.pStripMaterial.Reset();
    BuildOnly();
    EXPECT_TRUE(Sea().GetFoamPathRecords().empty());
    EXPECT_TRUE(Sea().GetStripChunks().empty());
    EXPECT_EQ(Sea().GetPatchIndexCount(), 0u);
}

// Above the last height band no ring is drawn: the far ring alone gets the
// strips, no patch finds a cell, and the frame still finishes.
TEST_F(Water1Marks, FrameWithoutGridStripsOnly)
{
    m_camera = TestCamera({0, 600, 0}, {0, 590, 100});
    FOAM_TRAIL& trail = AddTrail(m_water, 4);
    for (float x : {0.0f, 40.0f, 80.0f}) {
        FOAM_TRAIL::SPOT spot;
        spot.fTime = CurrentFrame().fGameTime;
        spot.vcPos = float2(x, 300);
        spot.vcDirection = float2(5, 0);
        trail.lstSpots.AddTail(spot);
    }
    AddDrop(0, 300, 10);
    for (uint32_t workers : {0u, 1u, 2u}) {
        Sea().SetWorkerCount(workers);
        Frame();
        EXPECT_EQ(Sea().GetGridIndexCount(), 0u);
        EXPECT_GT(Sea().GetFarIndexCount(), 0u);
        EXPECT_EQ(Sea().GetPatchIndexCount(), 0u);
        EXPECT_TRUE(Sea().GetFoamPathRecords().empty());
        EXPECT_TRUE(Sea().GetDropRecords().empty());
        EXPECT_EQ(Sea().GetStripVertices().size(), 6u);
    }
}

// Each surface keeps its own strip scratch: two seas built at the same time
// on their own workers give what each gives alone.
TEST_F(Water1Marks, TwoSurfacesBuildTheirStripsAtOnceThread)
{
    CWaterObject other;
    CWater1& second = *static_cast<CWater1*>(other.GetSurface(1));
    second.m_vecLods = Sea().m_vecLods;
    second.m_dwSectorEndDensity = 100;
    ASSERT_TRUE(second.Load());
    for (CWaterObject* pWater : {&m_water, &other}) {
        FOAM_TRAIL& trail = AddTrail(*pWater, pWater == &m_water ? 4.0f : 6.0f, false);
        for (int i = 0; i < 40; ++i) {
            FOAM_TRAIL::SPOT spot;
            spot.fTime = CurrentFrame().fGameTime - 4.0f + 0.1f * float(i);
            spot.vcPos = float2(120.0f + 3.0f * float(i), pWater == &m_water ? 5.0f : -5.0f);
            spot.vcDirection = float2(10, 0);
            trail.lstSpots.AddTail(spot);
        }
    }
    auto strips = [](CWater1& sea) {
        const auto& v = sea.GetStripVertices();
        return std::vector<float>(&v[0].x, &v[0].x + v.size() * 6);
    };
    BuildOnly();
    const std::vector<float> alone = strips(Sea());
    second.SetWorkerCount(0);
    second.StartFrame(m_camera);
    const std::vector<float> otherAlone = strips(second);
    ASSERT_EQ(alone.size(), 6u * 80u);
    Sea().SetWorkerCount(2);
    second.SetWorkerCount(2);
    for (int frame = 0; frame < 20; ++frame) {
        Sea().StartFrame(m_camera);
        second.StartFrame(m_camera);
        Sea().WaitForWorker(m_camera);
        second.WaitForWorker(m_camera);
        ASSERT_EQ(strips(Sea()), alone);
        ASSERT_EQ(strips(second), otherAlone);
    }
}

} // namespace
