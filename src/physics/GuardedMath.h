#pragma once
// Inverses whose 1/det is sign(det) / max(|det|, 1e-20): a degenerate matrix
// gives zeros, never an infinity or a NaN.

#include "core/Matrix.h"

inline float3x3 GuardedInverse3x3(const float3x3& a)
{
    const float3 r0 = a.Row(0), r1 = a.Row(1), r2 = a.Row(2);
    const float3 c0 = Cross(r1, r2), c1 = Cross(r2, r0), c2 = Cross(r0, r1);
    const float fInvDet = SafeReciprocal(Dot(r0, c0));
    // The columns of the inverse are the cofactor rows.
    float3x3 out;
    for (int i = 0; i < 3; ++i) {
        out.m[i][0] = (&c0.x)[i] * fInvDet;
        out.m[i][1] = (&c1.x)[i] * fInvDet;
        out.m[i][2] = (&c2.x)[i] * fInvDet;
    }
    return out;
}

inline float4x3 GuardedAffineInverse(const float4x3& m)
{
    const float3x3 inv = GuardedInverse3x3(m.Rotation());
    return float4x3(inv, -Transform(m.Translation(), inv));
}
