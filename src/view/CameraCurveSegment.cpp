#include "view/CameraCurveSegment.h"

#include "core/Vector.h"

#include <algorithm>
#include <cmath>

float ClampCameraCurveParameter(float u, float t0, float tLast)
{
    const float lo = std::min(t0, tLast), hi = std::max(t0, tLast);
    // A parameter that is no number (a zero duration at the start) shows the end.
    if (std::isnan(u))
        return tLast;
    return std::clamp(u, lo, hi);
}

float CameraCurveLocal(float u, float t0, float t1)
{
    const float s = (u - t0) * SafeReciprocal(t1 - t0);
    return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
}
