// The first water surface's frames on its worker threads, without a device:
// the same frame from one or two workers, heights from the height sequence,
// ring blending, and the hand-over when frames are cut short.
#include "config/FrameValues.h"
#include "water/HeightSequence.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "WaterDataFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
        for (int32_t start : {0, 16, 16, 16}) {
            CWater1::LOD lod;
            lod.iStartRow = start;
            lod.iEndRow = 32;
            lod.iSmoothRow = 28;
            sea.m_vecLods.Add(lod);
        }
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
// thread) give the same vertex and index arrays.
TEST_F(Water1Shape, OneOrTwoWorkerThreadsGiveTheSameFrame)
{
    CWater1& sea = Sea();
    TestCamera cameras[] = {TestCamera({3, 12, 5}, {3, 0, 40}), TestCamera({-20, 70, 8}, {-19, 0, 30}),
                            TestCamera({1, 3, 1}, {1, 3, 100})};
    std::vector<std::vector<uint8_t>> frames[3];
    for (uint32_t workers : {0u, 1u, 2u}) {
        sea.SetWorkerCount(workers);
        ASSERT_EQ(sea.GetWorker() != nullptr, workers != 0);
        if (workers == 2) {
            EXPECT_TRUE(sea.GetWorker()->HasSecondary());
        }
        for (TestCamera& camera : cameras) {
            Frame(camera);
            const uint32_t n = sea.GetGridIndexCount() + sea.GetFarIndexCount();
            const auto* pv = reinterpret_cast<const uint8_t*>(sea.GetVertices());
            const auto* pi = reinterpret_cast<const uint8_t*>(sea.GetIndices());
            std::vector<uint8_t> bytes(pv, pv + sea.GetVertexCount() * sizeof(CWater1::GridVertex));
            bytes.insert(bytes.end(), pi, pi + n * sizeof(uint16_t));
            frames[workers].push_back(std::move(bytes));
        }
    }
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

} // namespace
