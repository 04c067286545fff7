#pragma once
// Conversions between the layer's value types and the library's. Only the
// layer's own sources include this.

#include "platform/rigid/Types.h"

#include <btBulletDynamicsCommon.h>

namespace rigid {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

inline btTransform ToBt(const Mat34& m)
{
    const btMatrix3x3 basis(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                            m.m[2][2]);
    return btTransform(basis, ToBt(m.t));
}

inline Mat34 FromBt(const btTransform& t)
{
    Mat34 m;
    const btMatrix3x3& b = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = float(b[r][c]);
    m.t = FromBt(t.getOrigin());
    return m;
}

inline bool FiniteVec(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace rigid
