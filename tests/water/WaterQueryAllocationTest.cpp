// What the buoyancy code asks of the water every physics step (a snapshot,
// the local waves near its bodies, heights with and without waves)
// allocates nothing once the snapshot has grown to the running effects.
#include "config/FrameValues.h"
#include "water/HeightSequence.h"
#include "water/HeightSnapshot.h"
#include "water/WaterObject.h"

#include "AllocationCounter.h"
#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using WaterQueryAllocationTest = watertest::WaterDataFixture;

// Builds two frames of 8 by 8 cells in place of a sequence read from disk. The bytes run from -50
// to 49, and the frame number shifts the pattern: byte 10 of frame 1 is (130 + 7) % 100 - 50 =
// -13.
std::unique_ptr<HeightSequence> RippleSequence()
{
    auto seq = std::make_unique<HeightSequence>();
    seq->dwWidth = seq->dwHeight = 8;
    for (int f = 0; f < 2; ++f) {
        ARRAY<int8_t>& frame = *seq->aFrames.AddNew();
        frame.SetSize(8 * 8 * HeightSequence::kCellBytes);
        for (uint32_t i = 0; i < frame.GetSize(); ++i)
            frame[i] = int8_t((i * 13 + uint32_t(f) * 7) % 100 - 50);
    }
    return seq;
}

TEST_F(WaterQueryAllocationTest, StepQueriesAllocateNothing)
{
    WriteData("ENVIRONMENTS/SEA/EFFECTS/ring.xml", watertest::RingEffect(5, 3));
    CWaterObject water;
    CWaterObject::SetCurrent(&water);
    ASSERT_TRUE(water.Init());
    water.m_pHeightSequence = RippleSequence();
    CurrentFrame().fGameTime = 1.0f;
    // The drops stand on a grid of 10 by 5, four units apart, so drop 23 lands at (12, 8).
    for (int e = 0; e < 50; ++e)
        water.PlayWaterEffect("ring", float2(float(e % 10) * 4.0f, float(e / 10) * 4.0f), nullptr, 0.5f, 0.0f, false,
                              float3x3::Identity());
    water.Update();
    water.AddToRenderCycle(float3(10, 5, 10), 1, false);
    ARRAY<float4> circles;
    for (int b = 0; b < 30; ++b)
        circles.Add(float4(float(b % 6) * 7.0f, 0.0f, float(b / 6) * 7.0f, 6.0f));
    // Declared outside the step so that its arrays keep the room they have grown to.
    HeightSnapshot snapshot;
    float fSum = 0.0f;
    const auto step = [&](float t) {
        water.MakeHeightSnapshot(snapshot, t);
        water.CollectWaveSourcesNear(snapshot, circles);
        for (int i = 0; i < 100; ++i) {
            fSum += water.GetWaterHeight(float(i) * 0.37f, float(i) * 0.21f);
            fSum += water.GetWaterHeightWithWaves(snapshot, float(i) * 0.37f, float(i) * 0.21f);
        }
    };
    // The first step runs before counting starts, since the snapshot may still grow here.
    step(1.0f);
    ASSERT_GT(snapshot.aWaveSources.GetSize(), 0u) << "the drops raise waves near the bodies";
    testsupport::AllocationWindow window;
    for (int s = 1; s <= 20; ++s)
        step(1.0f + 0.016f * float(s));
    // Counting stops before the checks and the printing, which may allocate themselves.
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    // Using the sum keeps the height calls from being optimised away, and shows that not every
    // height was zero.
    EXPECT_NE(fSum, 0.0f);
    CWaterObject::SetCurrent(nullptr);
}

} // namespace
