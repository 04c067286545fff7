#pragma once
#include "core/Vector.h"

// One frustum plane: (a, b, c) is the unit normal pointing into the frustum;
// a point lies inside when Distance(p) >= 0.
struct FrustumPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    float Distance(const float3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    float3 Normal() const { return {a, b, c}; }
};
