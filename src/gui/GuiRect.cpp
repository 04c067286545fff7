/*
 * Does the geometry of edge-based rectangles: finding and placing named points, hit tests, growing
 * and intersecting. basicPoint and fromBasicPoint share one table of pivot fractions, so a
 * rectangle rebuilt from its own pivot point and size lands where it was, up to rounding.
 */
#include "gui/GuiRect.h"

#include <algorithm>

namespace Gui {

namespace {

// Where a pivot lies across and down a rectangle: 0 start, 0.5 middle, 1 end.
struct PivotFractions {
    float fx;
    float fy;
};

// Indexed by the numeric value of _PIVOT, so the order must match the enum: TopRight is 3 and
// finds {1, 0}.
constexpr PivotFractions kPivotFractions[] = {
    {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f},
    {1.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f},
};

bool IsPivot(_PIVOT pivot) noexcept
{
    return static_cast<uint32_t>(pivot) <= static_cast<uint32_t>(_PIVOT::BottomRight);
}

// The exact forms of the pivot table: a middle is (a + b) * 0.5, not a + w * 0.5.
float Along(float a, float b, float f) noexcept
{
    // Exact comparison works because the table holds only 0, 0.5 and 1. An edge is returned
    // unchanged, without rounding.
    if (f == 0.0f)
        return a;
    return f == 1.0f ? b : (a + b) * 0.5f;
}

} // namespace

float2 Rect::basicPoint(_PIVOT pivot) const noexcept
{
    if (!IsPivot(pivot))
        return {0.0f, 0.0f};
    const PivotFractions& f = kPivotFractions[static_cast<uint32_t>(pivot)];
    return {Along(left, right, f.fx), Along(top, bottom, f.fy)};
}

// With BottomRight at (100, 100) and a size of 20 by 10, the result is {80, 90, 100, 100}. A value
// outside the pivots leaves the point as the top-left corner.
Rect Rect::fromBasicPoint(float2 point, _PIVOT pivot, float width, float height) noexcept
{
    float l = point.x;
    float t = point.y;
    if (IsPivot(pivot)) {
        const PivotFractions& f = kPivotFractions[static_cast<uint32_t>(pivot)];
        l -= width * f.fx;
        t -= height * f.fy;
    }
    return {l, t, l + width, t + height};
}

bool Rect::ptIn(float2 point) const noexcept
{
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

// Zero does not prove the two are apart: a larger rectangle that surrounds this one has no corner
// inside it.
int Rect::rectIn(const Rect& other) const noexcept
{
    return int(ptIn(other.topLeft())) + int(ptIn(other.topRight())) + int(ptIn(other.bottomLeft())) +
           int(ptIn(other.bottomRight()));
}

void Rect::expand(float2 point) noexcept
{
    left = std::min(left, point.x);
    top = std::min(top, point.y);
    right = std::max(right, point.x);
    bottom = std::max(bottom, point.y);
}

void Rect::expand(const Rect& other) noexcept
{
    expand(other.topLeft());
    expand(other.topRight());
    expand(other.bottomLeft());
    expand(other.bottomRight());
}

Rect Rect::expanded(float2 point) const noexcept
{
    return {std::min(left, point.x), std::min(top, point.y), std::max(left, point.x), std::max(top, point.y)};
}

// Rectangles that are apart give an inverted result: {0, 0, 10, 10} with {20, 0, 30, 10} gives
// {20, 0, 10, 10}, whose width is -10.
Rect Rect::intersected(const Rect& other) const noexcept
{
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

} // namespace Gui
