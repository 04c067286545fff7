/*
 * Small numeric helpers that give a defined result for singular matrices, NaN and values too large
 * for an integer.
 */
#include "water/SeaMath.h"

#include "view/ViewMatrix.h"

#include <algorithm>
#include <cmath>

float3x3 InverseTimes(const float3x3& m, const float3x3& a)
{
    const auto& e = m.m;
    float3x3 adj;
    // The adjugate is the transposed cofactor matrix, so entry [0][1] is the cofactor of e[1][0].
    adj.m[0][0] = e[1][1] * e[2][2] - e[1][2] * e[2][1];
    adj.m[0][1] = e[0][2] * e[2][1] - e[0][1] * e[2][2];
    adj.m[0][2] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    adj.m[1][0] = e[1][2] * e[2][0] - e[1][0] * e[2][2];
    adj.m[1][1] = e[0][0] * e[2][2] - e[0][2] * e[2][0];
    adj.m[1][2] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    adj.m[2][0] = e[1][0] * e[2][1] - e[1][1] * e[2][0];
    adj.m[2][1] = e[0][1] * e[2][0] - e[0][0] * e[2][1];
    adj.m[2][2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    // Expands along the first row, reusing the adjugate's first column as its cofactors.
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
    return InverseCofactor(a);
}

int32_t TruncateToGrid(float v) noexcept
{
    // Tested before the cast, because converting an out-of-range float to an integer is undefined.
    // A NaN fails this and both comparisons below, which yields 0.
    if (std::fabs(v) < float(kMaxGridCell))
        return int32_t(v);
    return v > 0.0f ? kMaxGridCell : (v < 0.0f ? -kMaxGridCell : 0);
}

int32_t RoundToGrid(float v) noexcept
{
    // 2.5 becomes 3 and -2.5 becomes -3.
    return TruncateToGrid(v + (v < 0.0f ? -0.5f : 0.5f));
}
