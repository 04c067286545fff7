/*
 * Stateless conversions from interface values to the forms the device takes; input outside the
 * known ranges is clamped or falls to a default.
 */
#include "render/dx9/DeviceConversions_dx9c.h"

#include <algorithm>
#include <cmath>

namespace dx9c {
namespace {

uint32_t ChannelByte(float f)
{
    // NaN compares false both ways and lands on 0.
    const float clamped = f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
    // The cast drops the fraction: 0.5 gives 127.5 and so 127.
    return uint32_t(clamped * 255.0f);
}

} // namespace

uint32_t PackColor(const float4* pColor)
{
    if (!pColor)
        return 0;
    return ChannelByte(pColor->w) << 24 | ChannelByte(pColor->x) << 16 | ChannelByte(pColor->y) << 8 |
           ChannelByte(pColor->z);
}

void BuildGammaRamp(float fGamma, uint16_t (&ramp)[256])
{
    for (int i = 0; i < 256; ++i) {
        // With gamma 0 the exponent is 1 and entry i becomes i * 257, so entry 255 is 65535.
        const double v = std::trunc(std::pow(double(i) * (1.0 / 255.0), 1.0 - double(fGamma)) * 65535.0 + 0.5);
        // NaN is replaced first because std::clamp would pass it through; infinity clamps to
        // 65535.
        ramp[i] = uint16_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 65535.0));
    }
}

int32_t ShaderLevelFromVersion(uint32_t dwVersion)
{
    // Only the low 16 bits count: 0xFFFF0203 is read as 2.3 and gives level 7.
    const uint32_t major = (dwVersion >> 8) & 0xFF;
    const uint32_t minor = dwVersion & 0xFF;
    if (major == 1 && minor >= 1 && minor <= 4)
        return int32_t(minor - 1);
    if (major == 2 && minor <= 3)
        return int32_t(4 + minor);
    if (major == 3 && minor == 0)
        return 8;
    return 0;
}

gpu::ImageFileFormat SaveFormatForFileKind(uint32_t dwKind)
{
    switch (dwKind) {
    case 1: return gpu::IFF_JPG;
    case 3: return gpu::IFF_PNG;
    case 4: return gpu::IFF_DDS;
    default: return gpu::IFF_BMP;
    }
}

} // namespace dx9c
