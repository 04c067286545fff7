/*
 * Builds up in layers, window, then GL context, then graphics device, and a fatal assertion stops
 * the set-up at the first layer that fails.
 */
#include "GlDeviceFixture.h"

#include "platform/window/Dxut.h"

#include <string>

namespace testsupport {

void GlDeviceFixture::SetUp()
{
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:64", "-height:64"})) << dxut::LastError();
    ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
    ASSERT_TRUE(dxut::CreateDevice(true, kDeviceSize, kDeviceSize)) << dxut::LastError();
    std::string error;
    m_device = gpu::Device::Create(kDeviceSize, kDeviceSize, &error);
    ASSERT_TRUE(m_device) << error;
}

void GlDeviceFixture::TearDown()
{
    // The device goes before the framework beneath it is reset.
    m_device.reset();
    dxut::Reset();
}

} // namespace testsupport
