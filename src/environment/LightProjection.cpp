/*
 * Builds the matrix that carries world points into a light's texture plane, composing scale and
 * slant row by row before the turn and the centring.
 */
#include "environment/LightProjection.h"

#include <cmath>

float4x3 BuildLightProjection(const float3& vcScale, const float3& vcOrigin, const float3& vcDirection, float fAngle)
{
    float kx = 0.0f, kz = 0.0f;
    // Avoids dividing by a vanishing y. Direction (1, -2, 0) gives kx -0.5; at scale 10, ten units
    // of height add 0.5 to u.
    if (std::fabs(vcDirection.y) >= 1e-6f) {
        kx = vcDirection.x / vcDirection.y;
        kz = vcDirection.z / vcDirection.y;
    }
    const float ax = kx / vcScale.x, az = kz / vcScale.z;
    float4x3 m = float4x3::Identity();
    const float rows[4][3] = {
        {1.0f / vcScale.x, 0.0f, 0.0f},
        {-ax, 1.0f, -az},
        {0.0f, 0.0f, 1.0f / vcScale.z},
        {-vcOrigin.x / vcScale.x - ax * vcOrigin.y / vcScale.y, 0.0f,
         -vcOrigin.z / vcScale.z - az * vcOrigin.y / vcScale.y},
    };
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    for (int r = 0; r < 4; ++r) {
        const float u = rows[r][0], v = rows[r][1], w = rows[r][2];
        m.m[r][0] = u * c + w * s;
        m.m[r][1] = v;
        m.m[r][2] = -u * s + w * c;
    }
    // Added after the turn, so the angle cannot move the centre.
    m.m[3][0] += 0.5f;
    m.m[3][2] += 0.5f;
    return m;
}
