#pragma once
// The spaces of the tactical map: map space (the world's horizontal plane,
// a world position (x, y, z) is the map point (x, z)), device space ([-1, 1]
// on both axes, y up) and GUI space (100 x 100 units, y down). Transforms
// are float3x2 row-vector transforms; a product P * Q applies P first.
#include "core/Matrix.h"
#include "core/Vector.h"

namespace Gui {

// The linear part of a 2D transform alone.
struct float2x2 {
    float m[2][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};

    static constexpr float2x2 Diagonal(float x, float y) { return {{{x, 0.0f}, {0.0f, y}}}; }
};

// The linear map, then the transform.
float3x2 ScaleThen(const float2x2& scale, const float3x2& transform);
float3x2 Translation(float2 offset);
// Rotation of row vectors by the angle: linear part (cos, sin; -sin, cos).
float3x2 Rotation(float angle);
// Turned to the heading of the direction (-atan2(x, y)) and moved to the
// position; a zero or broken direction counts as north.
float3x2 HeadingPlacement(float2 position, float2 direction);
float Determinant(const float3x2& m);
bool IsFinite(const float3x2& m);

float2 DeviceToGui(float2 device);
float2 GuiToDevice(float2 gui);

// A map point through the transform to GUI space.
float2 MapToGui(const float3x2& toDevice, float2 point);
// A GUI point back through the transform. A determinant smaller than 1e-20
// in magnitude counts as 1e-20 of its sign (+ for 0), so a collapsed view
// gives huge but finite points instead of a division by zero.
float2 GuiToMap(const float3x2& toDevice, float2 point);

} // namespace Gui
