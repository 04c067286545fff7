#include "water/SeaMath.h"

#include <algorithm>
#include <cmath>

float3x3 InverseTimes(const float3x3& m, const float3x3& a)
{
    const auto& e = m.m;
    float3x3 adj;
    adj.m[0][0] = e[1][1] * e[2][2] - e[1][2] * e[2][1];
    adj.m[0][1] = e[0][2] * e[2][1] - e[0][1] * e[2][2];
    adj.m[0][2] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    adj.m[1][0] = e[1][2] * e[2][0] - e[1][0] * e[2][2];
    adj.m[1][1] = e[0][0] * e[2][2] - e[0][2] * e[2][0];
    adj.m[1][2] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    adj.m[2][0] = e[1][0] * e[2][1] - e[1][1] * e[2][0];
    adj.m[2][1] = e[0][1] * e[2][0] - e[0][0] * e[2][1];
    adj.m[2][2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    const float det = e[0][0] * adj.m[0][0] + e[0][1] * adj.m[1][0] + e[0][2] * adj.m[2][0];
    const float scale = SafeReciprocal(det);
    for (auto& row : adj.m)
        for (float& v : row)
            v *= scale;
    return adj * a;
}

int CompareKeys(float a, float b) noexcept
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

float4x4 InverseGuarded(const float4x4& a)
{
    // Cofactor expansion through 2x2 sub-determinants of the top and bottom rows.
    const auto& m = a.m;
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1], s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3], s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3], s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3], c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2], c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2], c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float r = SafeReciprocal(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
    float4x4 o;
    o.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * r;
    o.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * r;
    o.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * r;
    o.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * r;
    o.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * r;
    o.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * r;
    o.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * r;
    o.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * r;
    o.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * r;
    o.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * r;
    o.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * r;
    o.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * r;
    o.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * r;
    o.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * r;
    o.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * r;
    o.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * r;
    return o;
}
