#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

// The texture projection along a light: a world point maps to (u, w) on a
// plane tiled by the scale, slid along the light direction, turned by the
// angle about the vertical and centred by 0.5; v keeps the point's height.
// A horizontal light (|L.y| < 1e-6) projects straight down.
float4x3 BuildLightProjection(const float3& vcScale, const float3& vcOrigin, const float3& vcDirection, float fAngle);
