// The particles' lighting asks the environment for the cloud above their
// streams on a worker task while the main thread collects the frame, which
// sorts the clouds for the main camera: the query reads the clouds while
// the sort reorders only the drawing order beside them.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "environment/CloudObject.h"
#include "environment/CloudShadow.h"
#include "environment/EnvironmentObject.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class MovingCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 0x1; }
    float3 GetEyePosition() const override { return eye; }
    float3 eye;
};

TEST(CloudShadowThread, ParticleQueriesRunBesideTheMainPassSort)
{
    CurrentFrame().Unbind();
    CurrentFrame().vcOrigin = float3();
    os::Random::Seed(3);
    CEnvironmentObject environment;
    environment.m_DirLight.Direction = Normalize(float3(0.3f, -1.0f, 0.2f));
    CCloudObject& clouds = *environment.GetClouds();
    clouds.num_clouds = 6;
    clouds.num_particles = 120;
    clouds.bounding = float3(3000.0f, 0.0f, 3000.0f);
    clouds.Generate();
    clouds.Update(float4x3::Identity());
    CCloudShadow& shadows = *environment.GetCloudShadows();
    shadows.m_bShowShadows = true;
    shadows.Init();
    ASSERT_TRUE(shadows.IsInitialized());

    // The answer the worker must keep giving: the cloud over each probe.
    std::vector<float3> probes;
    std::vector<float> expected;
    for (const CLOUD& cloud : clouds.GetClouds()) {
        const float2 shift = CCloudShadow::LightShift(environment.m_DirLight.Direction);
        probes.emplace_back(cloud.vcPosition.x - shift.x * clouds.height, 0.0f,
                            cloud.vcPosition.y - shift.y * clouds.height);
        float afValues[7];
        ASSERT_TRUE(environment.QueryLights(probes.back(), 1.0f, afValues));
        expected.push_back(afValues[0]);
    }
    std::atomic<bool> bStop{false};
    std::atomic<int> nWrong{0};
    std::thread worker([&] {
        while (!bStop.load()) {
            for (size_t i = 0; i < probes.size(); ++i) {
                float afValues[7];
                if (!environment.QueryLights(probes[i], 1.0f, afValues) || afValues[0] != expected[i])
                    ++nWrong;
            }
        }
    });
    MovingCamera camera;
    for (int frame = 0; frame < 300; ++frame) {
        camera.eye = float3(float(frame % 7) * 400.0f - 1400.0f, 10.0f, float(frame % 5) * 500.0f - 1000.0f);
        clouds.AddToRenderCycle(camera, 0, -1);
    }
    bStop = true;
    worker.join();
    EXPECT_EQ(nWrong.load(), 0);
    CurrentFrame().Unbind();
}

} // namespace
