/*
 * Converts floating-point values to integers, clamping first because an out-of-range cast is
 * undefined.
 */
#include "editors/CurveDrawing.h"

#include <algorithm>
#include <cmath>

namespace curvedrawing {

int ToPixel(double value) noexcept {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1e8, 1e8));
}

int LowByte(float value) noexcept {
    const double scaled = static_cast<double>(value) * 255.0;
    if (!std::isfinite(scaled))
        return 0;
    // Wraps rather than saturates: 1.0 gives 255, but 2.0 gives 510, whose low byte is 254.
    const auto whole = static_cast<int64_t>(std::clamp(scaled, -1e15, 1e15));
    return static_cast<int>(whole & 0xFF);
}

} // namespace curvedrawing
