/*
 * Rounds by the remainder: extent 4 gives p = 0.5, so 0.8 becomes 1.0.
 */
#include "render/PixelSnap.h"

#include <cmath>

float SnapToPixel(float fLength, uint32_t nExtent)
{
    const float p = 2.0f / float(nExtent ? nExtent : 1u);
    const float r = std::fmod(fLength, p);
    return fLength - r + (r > p * 0.5f ? p : 0.0f);
}
