/*
 * Converts between a float4x3 and separate rotation, translation and scale, and blends two such
 * transforms part by part. DecomposeTransform measures the row lengths, has DecomposedRotationRows
 * divide them out and turns the remaining rows into a quaternion; ToMatrix multiplies the lengths
 * back into the rows.
 */
#include "scene/DecomposedTransform.h"

#include <cmath>

DecomposedTransform::DecomposedTransform(const float4x3& matrix) : scale(0.0f, 0.0f, 0.0f)
{
    DecomposeTransform(matrix, *this);
}

float4x3 DecomposedTransform::ToMatrix(const DecomposedTransform& transform)
{
    const float3x3 r = QuaternionToMatrix(transform.rotation);
    return {r.Row(0) * transform.scale.x, r.Row(1) * transform.scale.y, r.Row(2) * transform.scale.z,
            transform.translation};
}

DecomposedTransform InterpolateTransform(const DecomposedTransform& from, const DecomposedTransform& to, float t)
{
    DecomposedTransform result;
    result.rotation = QuaternionSlerp(from.rotation, to.rotation, t);
    result.translation = from.translation * (1.0f - t) + to.translation * t;
    // At t = 0.25 a scale going from 1 to 3 becomes 0.75 + 0.75 = 1.5.
    result.scale = from.scale * (1.0f - t) + to.scale * t;
    return result;
}

namespace {

// The unit rotation rows of a matrix whose rows have the given lengths; a row
// of length 0 is rebuilt from the other two (y = z x x and so on).
bool DecomposedRotationRows(const float4x3& matrix, const float3& scale, float3 rows[3])
{
    const float lengths[3] = {scale.x, scale.y, scale.z};
    int nZero = 0;
    int iZero = -1;
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] > 0.0f) {
            rows[i] = matrix.Row(i) / lengths[i];
        } else {
            ++nZero;
            iZero = i;
        }
    }
    if (nZero == 0)
        return true;
    if (nZero > 1)
        return false;
    // The cyclic order keeps the handedness of the axes: with row 1 missing it is row 2 x row 0.
    // Parallel rows span no plane and give no axis, so they end in the identity rotation.
    const float3 rebuilt = Normalize(Cross(rows[(iZero + 1) % 3], rows[(iZero + 2) % 3]));
    if (rebuilt == float3())
        return false;
    rows[iZero] = rebuilt;
    return true;
}

} // namespace

DecomposedTransform& DecomposeTransform(const float4x3& matrix, DecomposedTransform& out)
{
    out.translation = matrix.Translation();
    out.scale = {Length(matrix.Row(0)), Length(matrix.Row(1)), Length(matrix.Row(2))};
    float3 rows[3];
    if (DecomposedRotationRows(matrix, out.scale, rows))
        out.rotation = QuaternionFromMatrix(float3x3(rows[0], rows[1], rows[2]));
    else
        out.rotation = Quaternion::Identity();
    return out;
}
