#pragma once
#include "render/TextureLoadParams.h"

#include <cstdint>

// The description of a render-target texture as the cameras and passes make
// them: one level, filters 3, the default pool and the render-target usage.
inline TextureLoadParams MakeTargetParams(uint32_t nWidth, uint32_t nHeight, uint32_t dwFormat,
                                          uint32_t nSamples = 0, uint32_t nQuality = 0)
{
    constexpr uint32_t kTargetAccessClass = 0x52200000;
    TextureLoadParams params;
    params.Width = int32_t(nWidth);
    params.Height = int32_t(nHeight);
    params.Depth = 1;
    params.MipLevels = 1;
    params.Format = int32_t(dwFormat);
    params.Filter = params.MipFilter = 3;
    params.MultiSampleType = nSamples;
    params.MultiSampleQuality = nQuality;
    params.AccessClass = kTargetAccessClass;
    params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
    return params;
}
