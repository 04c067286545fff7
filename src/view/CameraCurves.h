#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

// The spline and frame helpers of the camera policies' per-frame updates.

// Cubic Hermite point between p0 and p1 with tangents t0 and t1 at s in 0..1.
float3 HermitePoint(const float3& p0, const float3& p1, const float3& t0, const float3& t1, float s);
// Catmull-Rom point between p1 and p2 at s in 0..1.
float3 CatmullRomPoint(const float3& p0, const float3& p1, const float3& p2, const float3& p3, float s);
float3 Lerp3(const float3& a, const float3& b, float s);
// Rows X, Y, Z of a view frame looking along the direction (Z = -direction).
// Lengths below 1e-20 are not divided by, so a direction along the up
// vector gives zero X and Y rows instead of NaN.
float3x3 OrientationFromDirection(const float3& vcUp, const float3& vcDirection);
// The direction d turned by a look-around direction: d expressed in the frame
// built from -vcLookAround and the world up, so that (0, 0, 1) keeps d.
float3 DirectionInLookAround(const float3& d, const float3& vcLookAround);
