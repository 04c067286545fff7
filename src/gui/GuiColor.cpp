#include "gui/GuiColor.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

uint32_t Channel(float value) noexcept
{
    // NaN falls to 0 like any value below the range.
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return uint32_t(v * 255.0f);
}

} // namespace

uint32_t PackColor(float red, float green, float blue, float alpha) noexcept
{
    return Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

} // namespace Gui
