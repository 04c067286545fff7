#pragma once
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace testsupport {

// A framework window with its GL context and a graphics device over it, on
// the display given by DISPLAY (Xvfb in tests). A fixture that sets up more
// runs this set-up first under ASSERT_NO_FATAL_FAILURE, and this tear-down
// last, once its own objects over the device are gone.
class GlDeviceFixture : public ::testing::Test {
public:
    static constexpr uint32_t kDeviceSize = 64; // back buffer width and height

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<gpu::Device> m_device;
};

// Draws what a camera has queued, shows it through the graphics API and reads
// the picture back.
template <class Camera, class Api>
dxut::BmpImage ShowCamera(Camera& camera, Api& api)
{
    camera.Render();
    camera.DrawRenderList();
    camera.EndFrame();
    api.Present();
    dxut::BmpImage shown;
    EXPECT_TRUE(dxut::ReadBackBuffer(shown));
    return shown;
}

} // namespace testsupport
