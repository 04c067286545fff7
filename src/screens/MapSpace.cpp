/*
 * Builds the 2D transforms that carry map points to the screen, and undoes them. The third row of
 * each matrix is the move; MapToGui takes a point through the matrix and then into GUI units, and
 * GuiToMap goes back by the same two steps in reverse order.
 */
#include "screens/MapSpace.h"

#include <cmath>

namespace Gui {

namespace {

constexpr float kDeterminantFloor = 1e-20f;

} // namespace

float3x2 ScaleThen(const float2x2& s, const float3x2& t)
{
    float3x2 r;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = s.m[i][0] * t.m[0][j] + s.m[i][1] * t.m[1][j];
    // The move is copied unscaled, so the scale acts about the item's own origin and leaves its
    // place alone.
    r.m[2][0] = t.m[2][0];
    r.m[2][1] = t.m[2][1];
    return r;
}

float3x2 Translation(float2 offset) { return {{1.0f, 0.0f}, {0.0f, 1.0f}, offset}; }

float3x2 Rotation(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {{c, s}, {-s, c}, {0.0f, 0.0f}};
}

float3x2 HeadingPlacement(float2 position, float2 direction)
{
    // This angle turns the axis (0, 1) onto the direction: (1, 0) gives -90 degrees, and the
    // second row (-sin, cos) becomes (1, 0).
    const float heading = -std::atan2(direction.x, direction.y);
    float3x2 placed = Rotation(std::isfinite(heading) ? heading : 0.0f);
    placed.m[2][0] = position.x;
    placed.m[2][1] = position.y;
    return placed;
}

float Determinant(const float3x2& m) { return m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0]; }

bool IsFinite(const float3x2& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

float2 DeviceToGui(float2 d) { return {(d.x + 1.0f) * 50.0f, 100.0f - (d.y + 1.0f) * 50.0f}; }

float2 GuiToDevice(float2 g) { return {g.x * 0.02f - 1.0f, (100.0f - g.y) * 0.02f - 1.0f}; }

float2 MapToGui(const float3x2& toDevice, float2 point) { return DeviceToGui(TransformPoint(point, toDevice)); }

float2 GuiToMap(const float3x2& m, float2 point)
{
    const float2 n = GuiToDevice(point);
    const float x = n.x - m.m[2][0], y = n.y - m.m[2][1];
    float det = Determinant(m);
    // Written as a negated >= so that a NaN determinant is replaced too.
    if (!(std::fabs(det) >= kDeterminantFloor))
        det = det < 0.0f ? -kDeterminantFloor : kDeterminantFloor;
    // Row vector times the inverse of the linear part.
    return {(x * m.m[1][1] - y * m.m[1][0]) / det, (y * m.m[0][0] - x * m.m[0][1]) / det};
}

} // namespace Gui
