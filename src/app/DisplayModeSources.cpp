#include "app/DisplayModeSources.h"

#include "config/DisplayModeLists.h"
#include "platform/window/AdapterInfo.h"
#include "platform/window/Dxut.h"

namespace {

std::vector<ScreenMode> PrimaryDisplayModes()
{
    std::vector<ScreenMode> modes;
    for (const dxut::DisplayMode& mode : dxut::EnumDisplayModes())
        modes.push_back({mode.width, mode.height});
    return modes;
}

// Both renderers draw through the same OpenGL device, which has one quality
// level for every sample count it supports.
MultisampleCaps DeviceMultisampleCaps(bool)
{
    const int maxSamples = dxut::GetMaxSamples();
    return {DisplayModeLists::VendorIdOf(dxut::GetAdapterVendor().c_str()),
            [maxSamples](uint32_t samples) { return samples <= uint32_t(maxSamples) ? 1u : 0u; }};
}

} // namespace

void RegisterDisplayModeSources(bool bRegister)
{
    if (!bRegister) {
        DisplayModeLists::Reset();
        return;
    }
    DisplayModeLists::SetModeSource(&PrimaryDisplayModes);
    DisplayModeLists::SetMultisampleProbe(&DeviceMultisampleCaps);
    // The launcher offers both renderers on every machine that runs the game.
    DisplayModeLists::SetDirect3D10Available(true);
}
