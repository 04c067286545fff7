// The physics step of the multicore frame runs beside the camera passes,
// which start and end effects and move the square: it reads only the copy
// the water object makes in its update. Runs under TSan in ./test.
#include "config/FrameValues.h"
#include "physics/WaterSeam.h"
#include "water/WaterObject.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using WaterPhysicsThreadTest = watertest::WaterDataFixture;

} // namespace

TEST_F(WaterPhysicsThreadTest, PhysicsThreadReadsTheCopyWhileEffectsStartAndEnd)
{
    WriteData("ENVIRONMENTS/SEA/EFFECTS/ring.xml", watertest::RingEffect(0.5f, 3));
    CWaterObject water;
    CWaterObject::SetCurrent(&water);
    ASSERT_TRUE(water.Init());
    ARRAY<WaveQueryCircle> circles;
    circles.Add(WaveQueryCircle(0, 0, 0, 50));
    size_t nSourcesSeen = 0;
    for (int frame = 0; frame < 200; ++frame) {
        CurrentFrame().fGameTime = frame * 0.05f;
        const float fStepTime = CurrentFrame().fGameTime;
        std::thread physics([&] {
            WaterSeam* pWater = WaterSeam::Current();
            if (!pWater || !pWater->IsInitialized())
                return;
            HeightSnapshot snapshot;
            pWater->MakeHeightSnapshot(snapshot, fStepTime);
            const WaterHeightView& view = water.GetPhysicsView();
            view.CollectWaveSourcesNear(snapshot, 0.001f, 0.99f, circles.GetData(), circles.GetSize());
            nSourcesSeen += snapshot.aWaveSources.GetSize();
            (void)view.GetWaterHeightWithWaves(snapshot, 1.0f, 1.0f);
        });
        // Meanwhile the main thread's camera passes start and end effects.
        water.PlayWaterEffect("ring", float2(float(frame % 7), 0), nullptr, -1.0f, 0.0f, false,
                              float3x3::Identity());
        water.AddToRenderCycle(float3(float(frame), 2, 0), 1, true);
        physics.join();
        water.Update();
    }
    EXPECT_GT(nSourcesSeen, 0u);
    // Effects of half a second end: at most ten are running at a time.
    EXPECT_LE(water.m_lstRunningEffects.GetSize(), 11u);
    CWaterObject::SetCurrent(nullptr);
}
