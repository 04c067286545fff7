#pragma once
// Engine values to the rigid-body layer's and back.

#include "core/Matrix.h"
#include "core/Vector.h"
#include "platform/rigid/Types.h"

inline rigid::Vec3 ToNxVec3(const float3& v) { return {v.x, v.y, v.z}; }
inline float3 FromNxVec3(const rigid::Vec3& v) { return {v.x, v.y, v.z}; }

// The engine's three rotation rows become the columns; the translation row
// becomes the translation.
inline rigid::Mat34 ToNxMat34(const float4x3& m)
{
    rigid::Mat34 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[col][row] = m.m[row][col];
    r.t = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return r;
}

inline float4x3 FromNxMat34(const rigid::Mat34& r)
{
    float4x3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[row][col] = r.m[col][row];
    m.SetTranslation({r.t.x, r.t.y, r.t.z});
    return m;
}
