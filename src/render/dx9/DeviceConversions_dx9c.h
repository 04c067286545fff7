#pragma once
// Value conversions of the Direct3D 9 back end: packed clear colours, the
// gamma ramp, shader levels from version words and image kinds of saved files.

#include "core/Vector.h"
#include "platform/gpu/Image.h"

#include <cstdint>

namespace dx9c {

// Each channel clamped to 0..1 and scaled by 255 with truncation, packed as
// a << 24 | r << 16 | g << 8 | b; null gives transparent black.
uint32_t PackColor(const float4* pColor);

// v = trunc(pow(i / 255, 1 - gamma) * 65535 + 0.5), at most 65535.
void BuildGammaRamp(float fGamma, uint16_t (&ramp)[256]);

// 1.1 .. 1.4 give 0 .. 3, 2.0 .. 2.3 give 4 .. 7, 3.0 gives 8, anything else 0.
int32_t ShaderLevelFromVersion(uint32_t dwVersion);

// The interface's file kinds: 1 JPG, 3 PNG, 4 DDS, everything else BMP.
gpu::ImageFileFormat SaveFormatForFileKind(uint32_t dwKind);

} // namespace dx9c
