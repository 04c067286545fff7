// The first water surface's frames on its worker threads, without a device:
// the same frame from one or two workers, heights from the height sequence,
// ring blending, and the hand-over when frames are cut short.
#include "config/FrameValues.h"
#include "core/RecursiveSpinLock.h"
#include "render/API3DMaterial.h"
#include "render/EffectCache.h"
#include "water/DropHeightMap.h"
#include "water/HeightSequence.h"
#include "water/SeaMath.h"
#include "water/Water1.h"
#include "water/WaterObject.h"
#include "water/WaveProfileMap.h"

#include "Water1TestRings.h"
#include "WaterDataFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace {

using watertest::TestCamera;

constexpr uint32_t kSide = 8;

// Two 8 x 8 frames whose bytes differ per cell and per channel.
std::unique_ptr<HeightSequence> MakeSequence()
{
    auto seq = std::make_unique<HeightSequence>();
    seq->dwWidth = seq->dwHeight = kSide;
    for (int f = 0; f < 2; ++f) {
        ARRAY<int8_t>& frame = *seq->aFrames.AddNew();
        frame.SetSize(kSide * kSide * HeightSequence::kCellBytes);
        for (uint32_t z = 0; z < kSide; ++z)
            for (uint32_t x = 0; x < kSide; ++x) {
                int8_t* cell = &frame[(z * kSide + x) * HeightSequence::kCellBytes];
                cell[HeightSequence::kSlopeX] = int8_t(int(x * 7 + z) - 30 + f);
                cell[HeightSequence::kSlopeZ] = int8_t(int(z * 5) - 20 - f);
                cell[HeightSequence::kHeight] = int8_t(int(x * 11 + z * 13) - 90 + 3 * f);
            }
    }
    return seq;
}

class Water1Shape : public watertest::WaterDataFixture {
protected:
    void SetUp() override
    {
        WaterDataFixture::SetUp();
        CurrentFrame().fGameTime = 0.0f;  // phase 0: frame 0 alone, 32 steps
        m_water.m_pHeightSequence = MakeSequence();
        m_water.m_fHeightPeriod = 3.0f;
        m_water.m_fAmplitude = 1.0f;
        CWater1& sea = Sea();
        watertest::AddNestingRings(sea);
        ASSERT_TRUE(sea.Load());
    }
    CWater1& Sea() { return *static_cast<CWater1*>(m_water.GetSurface(1)); }

    // Frame 0's channel at a finest cell, wrapped, in 32 steps.
    static int32_t Raw(int32_t x, int32_t z, uint32_t channel)
    {
        static const std::unique_ptr<HeightSequence> seq = MakeSequence();
        const uint32_t wx = uint32_t(((x % int32_t(kSide)) + int32_t(kSide)) % int32_t(kSide));
        const uint32_t wz = uint32_t(((z % int32_t(kSide)) + int32_t(kSide)) % int32_t(kSide));
        return seq->aFrames[0][(wz * kSide + wx) * HeightSequence::kCellBytes + channel] * 32;
    }
    int32_t RawAt(const CWater1::GridVertex& v, uint32_t channel) const
    {
        CWater1& sea = const_cast<Water1Shape*>(this)->Sea();
        return Raw(sea.GetOriginX() + v.column * (1 << v.level), sea.GetOriginZ() + v.row * (1 << v.level), channel);
    }

    void Frame(TestCamera& camera)
    {
        Sea().StartFrame(camera);
        Sea().WaitForWorker(camera);
    }

    CWaterObject m_water;
};

TEST_F(Water1Shape, HeightsComeFromTheSequenceAndRingsMeetOnTheCoarserLattice)
{
    CWater1& sea = Sea();
    // Straight down, west and south of the origin: negative cells wrap.
    TestCamera camera({-37.3f, 30, -91.6f}, {-37.3f, 0, -91.59f}, 2.4f);
    Frame(camera);
    ASSERT_GT(sea.GetGridIndexCount(), 0u);
    ASSERT_LT(sea.GetOriginX(), 0);
    const CWater1::GridVertex* v = sea.GetVertices();
    uint32_t inside = 0, blended = 0, lattice = 0;
    for (uint32_t i = 0; i < sea.GetGridVertexCount(); ++i) {
        const CWater1::LOD& lod = sea.m_vecLods[v[i].level];
        const int32_t g = std::max(std::abs(int32_t(v[i].row)), std::abs(int32_t(v[i].column)));
        const bool bEven = (v[i].row & 1) == 0 && (v[i].column & 1) == 0;
        EXPECT_EQ(v[i].weight, 0xFF);
        if (g <= lod.iSmoothRow || bEven) {
            // The open sea as the height queries see it; the smooth row
            // itself keeps its own value (f = 0), and points on the coarser
            // lattice are never moved.
            ASSERT_EQ(v[i].height, RawAt(v[i], HeightSequence::kHeight)) << i;
            ASSERT_EQ(v[i].slopeX, RawAt(v[i], HeightSequence::kSlopeX)) << i;
            ASSERT_EQ(v[i].slopeZ, RawAt(v[i], HeightSequence::kSlopeZ)) << i;
            inside += !bEven;
            lattice += bEven && g > lod.iSmoothRow;
            continue;
        }
        if (g != lod.iEndRow)
            continue;
        // A point of the outer edge between two coarse points takes their
        // average (f = 1).
        CWater1::GridVertex a = v[i], b = v[i];
        const bool bAlongRow = std::abs(int32_t(v[i].row)) == lod.iEndRow;
        (bAlongRow ? a.column : a.row) -= 1;
        (bAlongRow ? b.column : b.row) += 1;
        EXPECT_EQ(v[i].height, (RawAt(a, HeightSequence::kHeight) + RawAt(b, HeightSequence::kHeight)) >> 1) << i;
        EXPECT_EQ(v[i].slopeZ, (RawAt(a, HeightSequence::kSlopeZ) + RawAt(b, HeightSequence::kSlopeZ)) >> 1) << i;
        ++blended;
    }
    EXPECT_GT(inside, 100u);
    EXPECT_GT(lattice, 10u);
    EXPECT_GT(blended, 0u);
    for (uint32_t i = sea.GetGridVertexCount(); i < sea.GetVertexCount(); ++i)
        ASSERT_EQ(v[i].height, 0) << "far-ring vertices stay flat";
}

TEST_F(Water1Shape, FramesWithoutGridOrWithoutStartDoNotWait)
{
    CWater1& sea = Sea();
    TestCamera high({0, 600, 0}, {0, 0, 0.01f});
    // A wait without a started frame returns at once.
    sea.WaitForWorker(high);
    EXPECT_EQ(sea.GetVertexCount(), 0u);
    Frame(high);
    EXPECT_EQ(sea.GetGridIndexCount(), 0u);
    EXPECT_GT(sea.GetFarIndexCount(), 0u) << "the far ring alone, shaped by nobody";
    sea.Unload();
    sea.StartFrame(high);  // not loaded: ignored
    sea.WaitForWorker(high);
}

// One worker, a primary with its secondary, or none (the frame on the main
// thread) give the same vertex and index arrays, marks included: a wake, a
// foam path and a drop.
TEST_F(Water1Shape, OneOrTwoWorkerThreadsGiveTheSameFrame)
{
    CWater1& sea = Sea();
    RecursiveSpinLock lock;
    std::atomic<int32_t> bLockEnabled{0};
    EffectCache cache(lock, bLockEnabled);
    RefPtr<API3DMaterial> pMaterial(new API3DMaterial(cache, "mark", nullptr));
    std::vector<uint8_t> texels(4 * 3 * 4, 160);
    WaveProfileMap table;
    BuildWaveProfileMap(texels.data(), 4, 3, table);
    WAVE_TRAIL& wake = m_water.m_lstWaveTrails.AddTail(WAVE_TRAIL())->value;
    FOAM_TRAIL& foam = m_water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    wake.bActive = foam.bActive = true;
    wake.pWaveTable = &table;
    wake.fWidth = foam.fWidth = 3;
    wake.fHeightAmplitude = wake.fSlopeAmplitude = 1;
    foam.fLifeTime = 10;
    foam.fUpperSpeed = 10;
    foam.pPatchMaterial = foam.pStripMaterial = pMaterial;
    for (int i = 0; i < 4; ++i) {
        WAVE_TRAIL::POINT p;
        p.fTime = -2.0f + 0.5f * float(i);
        p.vcPos = float2(3.0f + float(i) * 2.0f, 20.0f + float(i) * 15.0f);
        p.vcVelocity = float2(1, 7);
        wake.lstPoints.AddTail(p);
        FOAM_TRAIL::SPOT spot;
        spot.fTime = p.fTime;
        spot.vcPos = p.vcPos;
        spot.vcDirection = p.vcVelocity;
        foam.lstSpots.AddTail(spot);
    }
    WaterRenderItem drop;
    drop.pDynamicMaterial = pMaterial;
    drop.mWorld = float4x4::Identity();
    drop.mWorld.m[1][1] = drop.mWorld.m[2][2] = 0.0f;
    drop.mWorld.m[1][2] = drop.mWorld.m[2][1] = 3.0f;
    drop.mWorld.m[0][0] = 3.0f;
    drop.mWorld.m[3][0] = 4.0f;
    drop.mWorld.m[3][2] = 30.0f;
    m_water.m_aRenderItems.Add(drop);
    TestCamera cameras[] = {TestCamera({3, 12, 5}, {3, 0, 40}), TestCamera({-20, 70, 8}, {-19, 0, 30}),
                            TestCamera({1, 3, 1}, {1, 3, 100})};
    std::vector<std::vector<uint8_t>> frames[3];
    uint32_t patches = 0;
    for (uint32_t workers : {0u, 1u, 2u}) {
        sea.SetWorkerCount(workers);
        ASSERT_EQ(sea.GetWorker() != nullptr, workers != 0);
        if (workers == 2) {
            EXPECT_TRUE(sea.GetWorker()->HasSecondary());
        }
        for (TestCamera& camera : cameras) {
            Frame(camera);
            const uint32_t n = sea.GetGridIndexCount() + sea.GetFarIndexCount() + sea.GetPatchIndexCount();
            patches += sea.GetPatchIndexCount();
            const auto* pv = reinterpret_cast<const uint8_t*>(sea.GetVertices());
            const auto* pi = reinterpret_cast<const uint8_t*>(sea.GetIndices());
            std::vector<uint8_t> bytes(pv, pv + sea.GetVertexCount() * sizeof(CWater1::GridVertex));
            bytes.insert(bytes.end(), pi, pi + n * sizeof(uint16_t));
            for (const CWater1::FoamPathRecord& path : sea.GetFoamPathRecords()) {
                const auto* pr = reinterpret_cast<const uint8_t*>(&path);
                bytes.insert(bytes.end(), pr, pr + sizeof(path));
            }
            const auto* ps = reinterpret_cast<const uint8_t*>(sea.GetStripVertices().data());
            bytes.insert(bytes.end(), ps, ps + sea.GetStripVertices().size() * sizeof(CWater1::StripVertex));
            frames[workers].push_back(std::move(bytes));
        }
    }
    EXPECT_GT(patches, 0u);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_FALSE(frames[0][c].empty());
        EXPECT_EQ(frames[1][c], frames[0][c]) << "camera " << c;
        EXPECT_EQ(frames[2][c], frames[0][c]) << "camera " << c;
    }
}

// Unloading while a worker computes a frame lets the frame finish, stops the
// threads, and a reload starts new ones that serve the next frames.
TEST_F(Water1Shape, UnloadMidFrameThenReloadThread)
{
    CWater1& sea = Sea();
    TestCamera camera({3, 12, 5}, {3, 0, 40});
    for (uint32_t workers : {1u, 2u}) {
        sea.SetWorkerCount(workers);
        for (int round = 0; round < 3; ++round) {
            sea.StartFrame(camera);
            sea.Unload();
            EXPECT_EQ(sea.GetWorker(), nullptr);
            ASSERT_TRUE(sea.Load());
            ASSERT_NE(sea.GetWorker(), nullptr);
            sea.SetWorkerCount(workers);
            // A frame that nobody waits for is finished when the next starts.
            sea.StartFrame(camera);
            Frame(camera);
            EXPECT_GT(sea.GetGridIndexCount(), 0u);
            bool bShaped = false;
            for (uint32_t i = 0; i < sea.GetGridVertexCount(); ++i)
                bShaped |= sea.GetVertices()[i].height != 0;
            EXPECT_TRUE(bShaped);
        }
    }
}

// The first water surface of an initialised water object: heights, local
// waves of playing drops and wake trails, as the physics sees the same sea.
class Water1Waves : public Water1Shape {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Water1Shape::SetUp());
        WriteData("ENVIRONMENTS/SEA/EFFECTS/ring.xml",
                  "<root><scale><x val=\"1\"/><y val=\"1\"/></scale><duration val=\"10\"/><drops>"
                  "<int_duration val=\"1\"/><amplitude val=\"1\"/><normal_power val=\"1\"/>"
                  "<size><node><t val=\"0\"/><v val=\"1\"/></node></size></drops></root>");
        m_water.m_dwWaterMode = 1;
        // A whole number of height periods: frame 0 alone, as before.
        CurrentFrame().fGameTime = 12.0f;
        ASSERT_TRUE(m_water.Init());
        m_water.m_pHeightSequence = MakeSequence();
        m_water.Update();
    }

    // The water's own pass for the camera, then the surface's frame.
    void FrameAt(TestCamera& camera)
    {
        m_water.AddToRenderCycle(camera.GetEyePosition(), 1, false);
        Frame(camera);
    }
    std::vector<CWater1::GridVertex> Vertices()
    {
        return {Sea().GetVertices(), Sea().GetVertices() + Sea().GetGridVertexCount()};
    }
    // The vertex of a finest-ring grid point, or null.
    const CWater1::GridVertex* VertexAt(float x, float z)
    {
        CWater1& sea = Sea();
        const int32_t col = int32_t(std::lround(x * 4.0f)) - sea.GetOriginX();
        const int32_t row = int32_t(std::lround(z * 4.0f)) - sea.GetOriginZ();
        const uint16_t* pSlot = sea.m_vecLods[0].MapSlot(row, col);
        return pSlot && *pSlot < sea.GetGridVertexCount() ? &sea.GetVertices()[*pSlot] : nullptr;
    }
    // A drop whose wave has height byte 64 everywhere (half the amplitude)
    // and the given blue (the damping), halfway through its life.
    void PlaySource(float x, float z, float fRadius, uint8_t blue)
    {
        m_map.dwWidth = 4;
        m_map.dwHeight = 2;
        m_map.aCells.SetSize(4 * 2 * 3);
        for (uint32_t i = 0; i < 8; ++i) {
            m_map.aCells[i * 3] = 64;
            m_map.aCells[i * 3 + 1] = 0;
            m_map.aCells[i * 3 + 2] = int8_t(blue);
        }
        const float3 scale(fRadius, 1.0f, fRadius);
        m_water.PlayWaterEffect("ring", float2(x, z), &scale, CurrentFrame().fGameTime - 5.0f, 10.0f, false,
                                float3x3::Identity());
        ASSERT_GT(m_water.m_lstRunningEffects.GetSize(), 0u);
        m_water.m_lstRunningEffects.GetTail()->value.vecDrops[0].m_pHeightMap = &m_map;
    }

    DropHeightMap m_map;
};

// Cameras and wave sources far beyond the grid's range keep its origin within
// it: the rings then lie far from the camera and are not drawn; nearer in
// the grid follows the camera as ever.
TEST_F(Water1Waves, FarAwayCamerasKeepTheGridOriginInRange)
{
    struct Case {
        float x, z;
        bool bGrid;
    };
    for (const Case& c : {Case{1.0e8f, -1.0e8f, true}, Case{6.0e8f, 0.0f, false}, Case{-3.0e9f, 5.0e9f, false},
                          Case{1.0e12f, -1.0e30f, false}}) {
        PlaySource(c.x + 3.0f, c.z + 40.0f, 2.5f, 64);
        TestCamera camera({c.x, 12, c.z}, {c.x, 0, c.z + 40});
        FrameAt(camera);
        CWater1& sea = Sea();
        EXPECT_LE(std::abs(sea.GetOriginX()), kMaxGridCell) << c.x;
        EXPECT_LE(std::abs(sea.GetOriginZ()), kMaxGridCell) << c.z;
        EXPECT_EQ(sea.GetOriginX() % 16, 0) << c.x;
        EXPECT_EQ(sea.GetGridIndexCount() > 0, c.bGrid) << c.x;
    }
}

// Without sources or wakes the picture is the sea the height queries answer:
// 4096 height units per amplitude, whatever the amplitude; an amplitude of 0
// stays finite and is logged once.
TEST_F(Water1Waves, HeightsAreWhatTheHeightQueriesAnswer)
{
    TestCamera camera({-21.3f, 30, -17.6f}, {-21.3f, 0, -17.59f}, 2.4f);
    for (float amplitude : {1.0f, 2.5f, 0.0f}) {
        m_water.m_fAmplitude = amplitude;
        m_water.Update();
        FrameAt(camera);
        CWater1& sea = Sea();
        ASSERT_GT(sea.GetGridIndexCount(), 0u);
        uint32_t compared = 0;
        for (const CWater1::GridVertex& v : Vertices()) {
            const CWater1::LOD& lod = sea.m_vecLods[v.level];
            const int32_t g = std::max(std::abs(int32_t(v.row)), std::abs(int32_t(v.column)));
            if (g > lod.iSmoothRow && ((v.row | v.column) & 1) != 0)
                continue;
            const float x = float(sea.GetOriginX() + v.column * (1 << v.level)) * 0.25f;
            const float z = float(sea.GetOriginZ() + v.row * (1 << v.level)) * 0.25f;
            ASSERT_NEAR(float(v.height) * amplitude / 4096.0f, m_water.GetWaterHeight(x, z), 1e-4f) << x << " " << z;
            ASSERT_EQ(v.weight, 0xFF);
            ++compared;
        }
        EXPECT_GT(compared, 1000u);
    }
    PlaySource(-21.0f, -17.5f, 2.5f, 0);
    FrameAt(camera);
    EXPECT_EQ(std::count_if(m_log.Lines().begin(), m_log.Lines().end(),
                            [](const std::string& line) { return line.find("amplitude is 0") != std::string::npos; }),
              1);
    for (const CWater1::GridVertex& v : Vertices())
        ASSERT_EQ(v.weight, 0xFF) << "gain 0: the source adds nothing";
}

// A source of two cells or less changes nothing; a larger one lifts the
// vertices within (r - 2) cells by its height and lowers their weight to its
// damping, per the weight byte's rounding.
TEST_F(Water1Waves, WaveSourcesActBeyondTwoCellsWithTheirDamping)
{
    TestCamera camera({1, 30, 5}, {1, 0, 5.01f}, 2.4f);
    FrameAt(camera);
    const std::vector<CWater1::GridVertex> calm = Vertices();
    const CWater1::GridVertex centre = *VertexAt(1, 5);
    for (float fRadius : {0.25f, 0.5f}) {
        PlaySource(1, 5, fRadius, 0);
        FrameAt(camera);
        const std::vector<CWater1::GridVertex> waved = Vertices();
        ASSERT_EQ(waved.size(), calm.size());
        for (size_t i = 0; i < calm.size(); ++i)
            ASSERT_EQ(std::memcmp(&waved[i], &calm[i], sizeof(CWater1::GridVertex)), 0) << fRadius;
        m_water.m_lstRunningEffects.Clear();
    }
    struct Case {
        uint8_t blue;
        uint8_t weight;
    };
    for (const Case& c : {Case{0, 255}, Case{128, 127}, Case{255, 0}}) {
        // Three cells: only the centre, at distance 0, is inside the limit.
        PlaySource(1, 5, 0.75f, c.blue);
        FrameAt(camera);
        const float k = 1.0f - float(c.blue) / 256.0f;
        const CWater1::GridVertex* v = VertexAt(1, 5);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->weight, c.weight) << int(c.blue);
        EXPECT_EQ(v->height, centre.height + 2048) << int(c.blue);
        EXPECT_EQ(v->slopeX, int16_t(float(centre.slopeX) * k)) << int(c.blue);
        EXPECT_EQ(v->slopeZ, int16_t(float(centre.slopeZ) * k)) << int(c.blue);
        EXPECT_EQ(std::memcmp(VertexAt(1.25f, 5), &calm[VertexAt(1.25f, 5) - Sea().GetVertices()],
                              sizeof(CWater1::GridVertex)),
                  0);
        m_water.m_lstRunningEffects.Clear();
    }
}

// A trail's points weigh by speed and age; equal speeds switch at the lower
// one instead of dividing by 0.
TEST(Water1TrailWeight, SpeedAndAgeTable)
{
    struct Case {
        float speed, lower, upper, age, weight;
    };
    const Case cases[] = {
        {10, 0, 10, 0.95f, 0.5f},  // the last tenth of the life fades: k = 0.5
        {7.5f, 5, 10, 0.95f, 0.25f},  // halfway between the speeds, at k = 0.5
        {20, 0, 10, 0, 1},  // twice the upper speed
        {7.5f, 5, 10, 0.5f, 0.5f},
        {4, 5, 10, 0, 0},  // below the lower speed
        {5, 5, 5, 0, 1},  // equal speeds: on at the lower one
        {4.9f, 5, 5, 0, 0},
        {10, 5, 5, 1.0f, 0},  // a point at the end of its life
        {10, 8, 4, 0, 1},  // upper below lower: on above the lower
    };
    for (const Case& c : cases) {
        const float w = CWater1::TrailPointWeight(c.speed, c.lower, c.upper, c.age);
        EXPECT_TRUE(std::isfinite(w));
        EXPECT_NEAR(w, c.weight, 1e-5f) << c.speed << " " << c.lower << " " << c.upper << " " << c.age;
    }
}

// A wake raises the sea along its band: from nothing at the oldest point,
// full at the middle point, fading to nothing at the boat (the newest
// point); the foam byte lowers the weight where the wake counts.
TEST_F(Water1Waves, WakeFadesInFromTheBoatBackward)
{
    // Profile texels: height 64 everywhere, no slopes, blue 255 (full foam).
    std::vector<uint8_t> texels(4 * 3 * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 255;
        texels[i + 1] = 128;
        texels[i + 2] = 128;
        texels[i + 3] = 128 + 64;
    }
    WaveProfileMap table;
    BuildWaveProfileMap(texels.data(), 4, 3, table);
    const float t = CurrentFrame().fGameTime;
    WAVE_TRAIL& trail = m_water.m_lstWaveTrails.AddTail(WAVE_TRAIL())->value;
    trail.bActive = true;
    trail.pWaveTable = &table;
    trail.fWidth = 4;
    trail.fLifeTime = 10;
    trail.fHeightAmplitude = 1;
    trail.fSlopeAmplitude = 1;
    trail.fLowerSpeed = 0;
    trail.fUpperSpeed = 10;
    for (int i = 0; i < 3; ++i) {
        WAVE_TRAIL::POINT p;
        p.fTime = t - 1.0f + 0.5f * float(i);
        p.vcPos = float2(0, 0.1f + 5.0f * float(i));
        p.vcVelocity = float2(0, 10);
        trail.lstPoints.AddTail(p);
    }
    TestCamera camera({0, 30, 5}, {0, 0, 5.01f}, 2.4f);
    FrameAt(camera);
    trail.bActive = false;
    const std::vector<CWater1::GridVertex> waked = Vertices();
    FrameAt(camera);
    const std::vector<CWater1::GridVertex> calm = Vertices();
    CWater1& sea = Sea();
    uint32_t checked = 0;
    for (size_t i = 0; i < calm.size(); ++i) {
        const CWater1::GridVertex& v = waked[i];
        const float x = float(sea.GetOriginX() + v.column * (1 << v.level)) * 0.25f;
        const float z = float(sea.GetOriginZ() + v.row * (1 << v.level)) * 0.25f;
        const int32_t g = std::max(std::abs(int32_t(v.row)), std::abs(int32_t(v.column)));
        if (v.level != 0 || g > sea.m_vecLods[0].iSmoothRow)
            continue;
        float a = 0.0f;
        if (std::fabs(x) < 1.4f && z > 0.1f && z < 5.1f)
            a = (z - 0.1f) / 5.0f;
        else if (std::fabs(x) < 1.4f && z > 5.1f && z < 10.1f)
            a = 1.0f - (z - 5.1f) / 5.0f;
        else if (std::fabs(x) < 2.2f && z > -0.5f && z < 10.7f)
            continue;  // the band's edge and ends
        EXPECT_NEAR(v.height - calm[i].height, 2048.0f * a, 2.0f) << x << " " << z;
        EXPECT_NEAR(float(v.weight), (1.0f - a) * 255.0f, 1.0f) << x << " " << z;
        checked += a > 0.0f;
    }
    EXPECT_GT(checked, 50u);
}

// The multicore tick: the physics step floats a box on the sea (its corner
// heights with the local waves of the playing drops) on another thread
// while the camera pass starts the surface's frame and the workers shape it.
TEST_F(Water1Waves, MulticoreTickFloatsABoxWhileTheWorkersShapeThread)
{
    m_water.m_dwProcessorCount = 2;
    Sea().SetWorkerCount(2);
    CWaterObject::SetCurrent(&m_water);
    TestCamera camera({1, 30, 5}, {1, 0, 5.01f}, 2.4f);
    float fLowest = 1e9f, fHighest = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        CurrentFrame().fGameTime = 12.0f + 0.05f * float(frame);
        if (frame % 10 == 0)
            PlaySource(1.0f + 0.1f * float(frame), 5, 2.5f, 64);
        m_water.Update();
        const float fStepTime = CurrentFrame().fGameTime;
        std::thread physics([&] {
            WaterSeam* pWater = WaterSeam::Current();
            ASSERT_NE(pWater, nullptr);
            std::unique_ptr<WaveSnapshot> pSnapshot = pWater->CreateSnapshot();
            pWater->MakeHeightSnapshot(*pSnapshot, fStepTime);
            ARRAY<float4> box;
            box.Add(float4(1, 0, 5, 2));
            pWater->CollectWaveSourcesNear(*pSnapshot, box);
            for (float dx : {-0.5f, 0.5f})
                for (float dz : {-0.5f, 0.5f}) {
                    const float h = pWater->GetWaterHeightWithWaves(*pSnapshot, 1 + dx, 5 + dz);
                    fLowest = std::min(fLowest, h);
                    fHighest = std::max(fHighest, h);
                }
        });
        m_water.AddToRenderCycle(camera.GetEyePosition(), 1, false);
        Sea().StartFrame(camera);
        physics.join();
        Sea().WaitForWorker(camera);
        ASSERT_GT(Sea().GetGridIndexCount(), 0u);
    }
    EXPECT_TRUE(std::isfinite(fLowest) && std::isfinite(fHighest));
    EXPECT_LT(fLowest, fHighest);
    CWaterObject::SetCurrent(nullptr);
}

} // namespace
