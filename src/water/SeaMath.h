#pragma once
#include "core/Matrix.h"

#include <concepts>

// M^-1 * A for 3x3 matrices stored row by row. The inverse is the adjugate
// times sign(det) / max(|det|, 1e-20), so a singular M gives zero rather than
// a failure (Inverse in core answers the identity there, which the projected
// grid must not use).
float3x3 InverseTimes(const float3x3& m, const float3x3& a);

// The inverse of a 4x4 matrix over sign(det) / max(|det|, 1e-20): a
// singular matrix gives a finite (degenerate) result instead of a failure.
float4x4 InverseGuarded(const float4x4& m);

// Grid positions of the first water surface stay within this many finest
// cells of 0, so that a position plus any offset within the rings still fits
// a 32-bit integer, however far away the camera or a source is.
constexpr int32_t kMaxGridCell = 1000000000;
// v truncated toward zero, held within +-kMaxGridCell; a NaN gives 0.
int32_t TruncateToGrid(float v) noexcept;
// v to the nearest integer, halves away from zero, held the same way.
int32_t RoundToGrid(float v) noexcept;

// Three-way order of two float keys: -1 smaller, 1 larger, 0 equal or NaN.
int CompareKeys(float a, float b) noexcept;

// Ascending order of items by the float key they carry as fKey.
template <class T>
    requires requires(const T& t) {
        { t.fKey } -> std::convertible_to<float>;
    }
int CompareByKey(const T* p, const T* q) noexcept
{
    return CompareKeys(p->fKey, q->fKey);
}
