/*
 * Solves the affine map from the island's plane to texture coordinates out of one triangle, then
 * inverts it to find the ground the texture covers. SolvePlane runs once for u and once for v with
 * the same reciprocal determinant. The origin and edges come from the inverse of the 2 by 2 part
 * a, b, d, e.
 */
#include "environment/IslandVegetationMap.h"

#include <algorithm>
#include <cmath>

namespace {

// 1 / x keeping its sign, 0 for exactly 0, never beyond 1e20.
float GuardedReciprocal(float x)
{
    const float fSign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    return fSign / std::max(std::fabs(x), 1e-20f);
}

// The coefficients of one texture coordinate t over the plane.
void SolvePlane(const float2 (&p)[3], const float (&t)[3], float s, float& ka, float& kb, float& kc)
{
    // Cramer's rule, with s as 1 / determinant: points (0, 0), (10, 0), (0, 10) with t of 0, 1, 0
    // have determinant 100, so ka = 10 / 100 = 0.1 and kb = kc = 0.
    ka = s * ((p[1].y - p[2].y) * t[0] + (p[2].y - p[0].y) * t[1] + (p[0].y - p[1].y) * t[2]);
    kb = s * ((p[2].x - p[1].x) * t[0] + (p[0].x - p[2].x) * t[1] + (p[1].x - p[0].x) * t[2]);
    kc = s * ((p[1].x * p[2].y - p[2].x * p[1].y) * t[0] + (p[2].x * p[0].y - p[0].x * p[2].y) * t[1] +
              (p[0].x * p[1].y - p[1].x * p[0].y) * t[2]);
}

} // namespace

// Positions carry x in .x and z in .y.
IslandVegetationMap IslandVegetationMap::FromTriangle(const float2 (&positions)[3], const float2 (&uvs)[3])
{
    IslandVegetationMap map;
    const float2(&p)[3] = positions;
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
    for (const float2& uv : uvs) {
        // The range grows from 0, not from the first corner: coordinates between 0.2 and 0.8 give
        // 0 to 0.8.
        uMin = std::min(uMin, uv.x);
        uMax = std::max(uMax, uv.x);
        vMin = std::min(vMin, uv.y);
        vMax = std::max(vMax, uv.y);
    }
    const float fDet = (p[0].y - p[1].y) * p[2].x + (p[2].y - p[0].y) * p[1].x + (p[1].y - p[2].y) * p[0].x;
    const float s = GuardedReciprocal(fDet);
    const float u[3] = {uvs[0].x, uvs[1].x, uvs[2].x};
    const float v[3] = {uvs[0].y, uvs[1].y, uvs[2].y};
    SolvePlane(p, u, s, map.a, map.b, map.c);
    SolvePlane(p, v, s, map.d, map.e, map.f);
    const float t = GuardedReciprocal(map.a * map.e - map.d * map.b);
    map.vcOrigin = float2(t * (map.e * (uMin - map.c) - map.b * (vMin - map.f)),
                          t * (map.a * (vMin - map.f) - map.d * (uMin - map.c)));
    map.vcUEdge = float2(t * map.e * (uMax - uMin), -t * map.d * (uMax - uMin));
    map.vcVEdge = float2(-t * map.b * (vMax - vMin), t * map.a * (vMax - vMin));
    return map;
}
