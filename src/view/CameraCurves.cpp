/*
 * Evaluates the curves as weighted sums of their control values, and builds view frames from cross
 * products.
 */
#include "view/CameraCurves.h"

float3 HermitePoint(const float3& p0, const float3& p1, const float3& t0, const float3& t1, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    // The point weights h1 and h2 sum to 1. At s = 0.5 they are 0.5 each, and the tangents weigh
    // 0.125 and -0.125.
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = 3.0f * s2 - 2.0f * s3;
    const float h3 = s3 - 2.0f * s2 + s;
    const float h4 = s3 - s2;
    return p0 * h1 + p1 * h2 + t0 * h3 + t1 * h4;
}

float3 CatmullRomPoint(const float3& p0, const float3& p1, const float3& p2, const float3& p3, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    // The brackets sum to 2, hence the final half: at s = 0.5 the weights become -0.0625, 0.5625,
    // 0.5625 and -0.0625.
    return (p0 * (-s3 + 2.0f * s2 - s) + p1 * (3.0f * s3 - 5.0f * s2 + 2.0f) + p2 * (-3.0f * s3 + 4.0f * s2 + s)
            + p3 * (s3 - s2))
        * 0.5f;
}

float3 Lerp3(const float3& a, const float3& b, float s) { return a * (1.0f - s) + b * s; }

float3x3 OrientationFromDirection(const float3& vcUp, const float3& vcDirection)
{
    const float3 z = -vcDirection * SafeReciprocal(Length(vcDirection));
    const float3 xRaw = Cross(vcUp, z);
    const float3 x = xRaw * SafeReciprocal(Length(xRaw));
    const float3 yRaw = Cross(z, x);
    const float3 y = yRaw * SafeReciprocal(Length(yRaw));
    return float3x3(x, y, z);
}

float3 DirectionInLookAround(const float3& d, const float3& vcLookAround)
{
    // The two negations cancel, so row Z is the look-around direction itself: (1, 0, 0) turns d =
    // (0, 0, 1) into (1, 0, 0).
    const float3x3 f = OrientationFromDirection({0.0f, 1.0f, 0.0f}, -vcLookAround);
    return f.Row(0) * d.x + f.Row(1) * d.y + f.Row(2) * d.z;
}
