// The water object as a scene object: its type, caption and its distance to
// a camera.
#include "water/WaterObject.h"

#include "WaterDataFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using watertest::TestCamera;

class WaterObjectScene : public watertest::WaterDataFixture {
protected:
    CWaterObject m_water;
};

TEST_F(WaterObjectScene, DistanceToCameraIsTheNearestReachOfTheView)
{
    m_water.m_fAmplitude = 1.0f;
    const float shrink = std::cos(0.6283185f * 0.5f) * std::cos(0.6283185f * 0.5f);
    // The lower corners of a 36-degree square view: (+-tan 18, -tan 18, -1).
    const float t = std::tan(0.6283185f * 0.5f);
    const float cornerDown = 1.0f / std::sqrt(2.0f * t * t + 1.0f);
    struct Case {
        float3 eye, target;
        float expected;
    };
    const Case cases[] = {
        {{0, 10, 0}, {0, 60, 1}, 9.0f},                                       // looking up: the height
        {{0, 10, 0}, {0, 10, 100}, 9.0f},                                     // level: corners reach farther
        {{0, 50, 0}, {0, 0, 0.01f}, 49.0f / cornerDown * shrink},              // straight down: corners first
        {{5, 0.5f, 5}, {5, 0.5f, 100}, 0.0f},                                 // below the crests
    };
    for (const Case& c : cases) {
        TestCamera camera(c.eye, c.target);
        EXPECT_NEAR(m_water.GetDistanceToCamera(camera), c.expected, 1e-3f * std::max(1.0f, c.expected))
            << c.eye.y << " looking at " << c.target.y;
    }
    EXPECT_LT(cases[2].expected, 49.0f);
}

TEST_F(WaterObjectScene, SceneObjectTypeAndCaption)
{
    EXPECT_TRUE(m_water.IsKindOf(CWaterObject::TYPEID));
    EXPECT_NE(std::string(m_water.GetEditorCaption().c_str()).find("Environment [CWaterObject] (0x"), std::string::npos);
    m_water.SetName("Atlantic");
    EXPECT_NE(std::string(m_water.GetEditorCaption().c_str()).find("Environment Atlantic [CWaterObject]"),
              std::string::npos);
    // Not started: the scene update and a camera pass change nothing.
    TestCamera camera({0, 10, 0}, {0, 10, 100});
    EXPECT_TRUE(m_water.Update(float4x3::Identity()));
    EXPECT_EQ(m_water.AddToRenderCycle(camera, 0, 0), 0);
    m_water.DrawQueuedItem(camera, nullptr, 0, 0);
}

} // namespace
