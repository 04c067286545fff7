// The first water surface's worker threads against the main thread that
// stops, reloads and frees the surface under them. Runs under TSan in ./test.
#include "config/FrameValues.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "Water1TestRings.h"
#include "WaterDataFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using watertest::TestCamera;

// A camera whose far-ring visibility test, once armed, holds the worker
// inside its frame until the test lets it go.
class HoldingCamera : public TestCamera {
public:
    using TestCamera::TestCamera;
    int32_t IsPolygonVisible(const float3* p) const override
    {
        if (bArmed.load()) {
            bHeld.store(true);
            while (!bReleased.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bHeld.store(false);
        }
        return TestCamera::IsPolygonVisible(p);
    }
    void WaitUntilHeld() const
    {
        while (!bHeld.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<bool> bArmed{false};
    mutable std::atomic<bool> bHeld{false};
    std::atomic<bool> bReleased{false};
};

class Water1WorkerThreadTest : public watertest::WaterDataFixture {
protected:
    void SetUp() override
    {
        WaterDataFixture::SetUp();
        CurrentFrame().fGameTime = 0.0f;
        watertest::AddNestingRings(Sea());
        ASSERT_TRUE(Sea().Load());
    }
    CWater1& Sea() { return *static_cast<CWater1*>(m_water.GetSurface(1)); }

    CWaterObject m_water;
};

} // namespace

// A frame outlasting the stop's time-out is logged and waited for: the
// worker never runs on with what its surface frees next.
TEST_F(Water1WorkerThreadTest, StopWaitsPastItsTimeOutForTheFrameInProgress)
{
    CWater1& sea = Sea();
    sea.SetWorkerCount(0);
    HoldingCamera camera({3, 12, 5}, {3, 0, 40});
    // Without a worker the frame is built here: the surface keeps the
    // camera for the worker's frame below.
    sea.StartFrame(camera);
    sea.WaitForWorker(camera);
    const uint32_t dwFarIndices = sea.GetFarIndexCount();
    ASSERT_GT(dwFarIndices, 0u);

    auto pWorker = std::make_unique<Water1Worker>(Water1Worker::kSingle, sea);
    camera.bArmed.store(true);
    pWorker->StartFrame(camera);
    camera.WaitUntilHeld();
    std::thread release([&camera] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        camera.bReleased.store(true);
    });
    pWorker->Stop(20);
    EXPECT_FALSE(camera.bHeld.load()) << "the stop returned with the frame still running";
    EXPECT_TRUE(camera.bReleased.load());
    EXPECT_TRUE(m_log.Contains("A water worker did not end within 20 ms; waiting for its frame to finish"));
    pWorker.reset();
    release.join();
    EXPECT_EQ(sea.GetFarIndexCount(), dwFarIndices) << "the worker finished the frame";
}
