#pragma once
// A transform kept as rotation, translation and scale: only this form blends
// well, so animation keys, blended poses and interpolated physics poses keep
// it and compose a float4x3 when a matrix is needed.

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <type_traits>

struct DecomposedTransform {
    // The default rotation is the zero quaternion, which composes to the
    // identity rotation like (0, 0, 0, 1) does.
    Quaternion rotation;
    float3 translation;
    float3 scale{1.0f, 1.0f, 1.0f};

    DecomposedTransform() = default;
    explicit DecomposedTransform(const float4x3& matrix);

    // v' = v * S * R + T.
    static float4x3 ToMatrix(const DecomposedTransform& transform);
    float4x3 ToMatrix() const { return ToMatrix(*this); }

    friend bool operator==(const DecomposedTransform&, const DecomposedTransform&) = default;
};

static_assert(sizeof(DecomposedTransform) == 40 && std::is_trivially_copyable_v<DecomposedTransform>);

using DecomposedTransformArray = ARRAY<DecomposedTransform>;

// Part by part: slerp of the rotations, lerp of translation and scale. t is
// the weight of `to` and is not clamped (outside 0..1 it extrapolates).
DecomposedTransform InterpolateTransform(const DecomposedTransform& from, const DecomposedTransform& to, float t);

// Splits a matrix: translation from row 3, scale as the row lengths (never
// negative, so a mirrored matrix does not come back mirrored), rotation from
// the normalised rows. A zero-length row gets scale 0; its axis is rebuilt
// from the other two so the rotation stays a rotation, and with fewer than
// two usable rows the rotation is the identity.
DecomposedTransform& DecomposeTransform(const float4x3& matrix, DecomposedTransform& out);
