/*
 * Checks the vector, matrix, box and moving average code against values worked out by hand.
 * Vectors are rows multiplied from the left, so in a product the left matrix applies first, and
 * the rows of a rotation are the images of the axes. Most matrix results are compared through Near
 * with a tolerance; exact comparison is kept for small whole numbers and for results that must be
 * exactly zero or identity. Bad input such as NaN, infinity, zero length or a singular matrix is a
 * main subject, since each function has a fixed answer for it.
 */
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/RunningAverage.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTol = 1e-5f;

// Needed because a NaN differs from itself: an equality check could fail on one but would not tell
// it from an ordinary wrong number.
bool HasNaN(const float* v, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::isnan(v[i]))
            return true;
    }
    return false;
}

bool HasNaN(const float3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool HasNaN(const float4x3& m) { return HasNaN(m.Data(), 12); }

::testing::AssertionResult Near(const float3& a, const float3& b, float tol = kTol)
{
    // A comparison with NaN is false, so a NaN in either vector leads to failure and cannot pass
    // as near. Two equal infinities fail as well, since their difference is NaN.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const float* a, const float* b, int count, float tol)
{
    for (int i = 0; i < count; ++i) {
        // Written as a negated <= rather than >, so that a NaN difference counts as a mismatch.
        if (!(std::fabs(a[i] - b[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const float3x3& a, const float3x3& b, float tol = kTol)
{
    // Reads the three rows as nine floats in a line, which relies on rows stored without gaps.
    return Near(&a.m[0][0], &b.m[0][0], 9, tol);
}

::testing::AssertionResult Near(const float4x3& a, const float4x3& b, float tol = kTol)
{
    return Near(a.Data(), b.Data(), 12, tol);
}

// The first three braces are the rows for x, y and z and the last is the translation, here zero.
float4x3 Scale(float sx, float sy, float sz) { return {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}, {0, 0, 0}}; }
float4x3 Translate(const float3& t) { return {float3x3::Identity(), t}; }

} // namespace

// ---------------------------------------------------------------- vectors

TEST(MathVector, DefaultConstructionIsZeroAndLayoutIsPacked)
{
    // Arrays and files rely on zeroed defaults and on the component order.
    EXPECT_EQ(float2(), float2(0, 0));
    EXPECT_EQ(float3(), float3(0, 0, 0));
    EXPECT_EQ(float4(), float4(0, 0, 0, 0));
    // A default matrix is all zeros, not the identity; code that wants a neutral matrix has to ask
    // for Identity().
    EXPECT_EQ(float4x3(), float4x3({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(AABB(), AABB({0, 0, 0}, {0, 0, 0}));

    // Copies the bytes out and expects 1 to 12 in order: three axis rows, then the translation.
    // Padding or a different order would show at once.
    const float4x3 m({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
    float raw[12];
    std::memcpy(raw, &m, sizeof raw);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(raw[i], static_cast<float>(i + 1));
    EXPECT_EQ(m.Translation(), float3(10, 11, 12));

    const AABB box({1, 2, 3}, {4, 5, 6});
    float rawBox[6];
    std::memcpy(rawBox, &box, sizeof rawBox);
    EXPECT_EQ(rawBox[0], 1.0f);
    EXPECT_EQ(rawBox[5], 6.0f);
}

TEST(MathVector, ArithmeticDotCrossLength)
{
    const float3 a(1, 2, 3), b(4, -5, 6);
    // Small whole numbers are exact in float, so these checks need no tolerance. The product of
    // two vectors works by component; Dot gives 4 - 10 + 18 = 12.
    EXPECT_EQ(a + b, float3(5, -3, 9));
    EXPECT_EQ(a - b, float3(-3, 7, -3));
    EXPECT_EQ(a * b, float3(4, -10, 18));
    EXPECT_EQ(a * 2.0f, float3(2, 4, 6));
    EXPECT_EQ(2.0f * a, float3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, float3(2, -2.5f, 3));
    EXPECT_EQ(-a, float3(-1, -2, -3));
    EXPECT_EQ(Dot(a, b), 12.0f);
    EXPECT_EQ(Cross(float3(1, 0, 0), float3(0, 1, 0)), float3(0, 0, 1));
    // Worked out: 2 * 6 - 3 * (-5) = 27, 3 * 4 - 1 * 6 = 6, 1 * (-5) - 2 * 4 = -13. The next line
    // confirms that the result stands at right angles to a.
    EXPECT_EQ(Cross(a, b), float3(27, 6, -13));
    EXPECT_EQ(Dot(Cross(a, b), a), 0.0f);
    EXPECT_EQ(LengthSq(float3(3, 4, 12)), 169.0f);
    EXPECT_EQ(Length(float3(3, 4, 12)), 13.0f);
    EXPECT_EQ(Length(float2(3, 4)), 5.0f);
    EXPECT_EQ(Dot(float4(1, 2, 3, 4), float4(1, 1, 1, 1)), 10.0f);
    EXPECT_EQ(float4(float3(1, 2, 3), 4).xyz(), float3(1, 2, 3));

    float2 c(1, 2);
    // Adding gives (2, 3) and scaling by 3 gives (6, 9).
    c += float2(1, 1);
    c *= 3.0f;
    EXPECT_EQ(c, float2(6, 9));
}

TEST(MathVector, SignAndSafeReciprocal)
{
    struct Case {
        float v, sign, reciprocal;
    };
    // Zero and NaN have sign 0 and reciprocal 0, so a division by them adds nothing instead of
    // spreading an infinity. The true reciprocal of 1e-30 would be 1e30, but the result stops at
    // 1e20 and keeps its sign.
    const std::vector<Case> cases = {
        {2.0f, 1.0f, 0.5f},      {-4.0f, -1.0f, -0.25f}, {0.0f, 0.0f, 0.0f},   {-0.0f, 0.0f, 0.0f},
        {kNaN, 0.0f, 0.0f},      {1e-30f, 1.0f, 1e20f},  {-1e-30f, -1.0f, -1e20f},
        {kInf, 1.0f, 0.0f},      {-kInf, -1.0f, -0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Sign(c.v), c.sign);
        EXPECT_EQ(SafeReciprocal(c.v), c.reciprocal);
    }
}

TEST(MathVector, NormalizeNeverGivesNaN)
{
    // The length of both components of a unit vector at 45 degrees, about 0.7071.
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        float3 in, out;
    };
    // Squaring 1e30 gives 1e60, far beyond the largest float of about 3.4e38, yet a proper unit
    // vector is expected. Squaring 1e-30 ends at zero, and there the answer is the zero vector. So
    // large input keeps its direction, while tiny input gives it up.
    const std::vector<Case> cases = {
        {"plain", {3, 0, 4}, {0.6f, 0, 0.8f}},
        {"negative", {0, -2, 0}, {0, -1, 0}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"NaN component", {1, kNaN, 0}, {0, 0, 0}},
        {"infinite component", {kInf, 0, 0}, {0, 0, 0}},
        {"infinite and NaN", {kInf, kNaN, -kInf}, {0, 0, 0}},
        {"squared length overflows", {1e30f, 0, 1e30f}, {r, 0, r}},
        {"largest floats", {FLT_MAX, -FLT_MAX, 0}, {r, -r, 0}},
        {"squared length underflows", {1e-30f, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float3 n = Normalize(c.in);
        EXPECT_FALSE(HasNaN(n));
        EXPECT_TRUE(Near(n, c.out));
    }

    // Lengths just above the guard still come out as unit vectors.
    EXPECT_NEAR(Length(Normalize(float3(1e-15f, 1e-15f, 0))), 1.0f, kTol);
    EXPECT_EQ(Normalize(float2(0, 0)), float2(0, 0));
    // The two and four component versions follow the same rule: a NaN or an infinity in any place
    // gives the zero vector.
    EXPECT_EQ(Normalize(float2(kNaN, 1)), float2(0, 0));
    EXPECT_NEAR(Normalize(float2(3, 4)).x, 0.6f, kTol);
    EXPECT_EQ(Normalize(float4(0, 0, 0, kInf)), float4(0, 0, 0, 0));
    EXPECT_NEAR(Normalize(float4(1, 1, 1, 1)).w, 0.5f, kTol);
}

TEST(MathVector, IsValidFloat3)
{
    struct Case {
        float3 v;
        bool valid;
    };
    // Valid means finite: the largest floats and the smallest denormal pass, while one NaN or
    // infinity in any component is enough to fail.
    const std::vector<Case> cases = {
        {{0, 0, 0}, true},
        {{0, kNaN, 0}, false},
        {{kInf, 0, 0}, false},
        {{0, 0, -kInf}, false},
        {{std::numeric_limits<float>::denorm_min(), 0, 0}, true},
        {{FLT_MAX, -FLT_MAX, 1}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(IsValidFloat3(cases[i].v), cases[i].valid);
    }
}

// ---------------------------------------------------------------- matrix builders

TEST(MathMatrix, AxisRotationsMatchHandValues)
{
    const float h = kPi / 2;
    // Each expected row is the image of one axis. A quarter turn about Y takes x to -z and z to x;
    // about X it takes y to z, and about Z it takes x to y.
    EXPECT_TRUE(Near(MatrixRotationY3x3(h), float3x3({0, 0, -1}, {0, 1, 0}, {1, 0, 0})));
    EXPECT_TRUE(Near(MatrixRotationX3x3(h), float3x3({1, 0, 0}, {0, 0, 1}, {0, -1, 0})));
    EXPECT_TRUE(Near(MatrixRotationZ3x3(h), float3x3({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})));

    // A second angle fixes where the sines and cosines stand, with their signs; at a quarter turn
    // the cosines are zero and would hide an error.
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    EXPECT_TRUE(Near(MatrixRotationY3x3(a), float3x3({c, 0, -s}, {0, 1, 0}, {s, 0, c})));
    EXPECT_TRUE(Near(MatrixRotationX3x3(a), float3x3({1, 0, 0}, {0, c, s}, {0, -s, c})));

    // Row vectors: +x turned a quarter about Y ends on -z.
    EXPECT_TRUE(Near(Transform(float3(1, 0, 0), MatrixRotationY3x3(h)), {0, 0, -1}));
}

TEST(MathMatrix, AnglesComposeRollPitchYawInRowOrder)
{
    const float h = kPi / 2;
    // Pitch applies before yaw: X -> -z, Y -> +x, Z -> -y.
    EXPECT_TRUE(Near(RotationMatrixFromAngles(h, h, 0), float3x3({0, 0, -1}, {1, 0, 0}, {0, -1, 0})));
    // Roll applies before yaw.
    EXPECT_TRUE(Near(RotationMatrixFromAngles(h, 0, h), float3x3({0, 1, 0}, {0, 0, 1}, {1, 0, 0})));

    const float3 pos(5, -6, 7);
    struct Case {
        float yaw, pitch, roll;
        float3x3 expected;
    };
    // One angle at a time shows which argument drives which axis. The last case turns about all
    // three and fixes the order as roll, pitch, yaw from left to right.
    const std::vector<Case> cases = {
        {0.7f, 0, 0, MatrixRotationY3x3(0.7f)},
        {0, -0.4f, 0, MatrixRotationX3x3(-0.4f)},
        {0, 0, 1.1f, MatrixRotationZ3x3(1.1f)},
        {0, 0, 0, float3x3::Identity()},
        {0.2f, 0.3f, 0.4f, MatrixRotationZ3x3(0.4f) * MatrixRotationX3x3(0.3f) * MatrixRotationY3x3(0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        const float4x3 m = MatrixFromAngles(c.yaw, c.pitch, c.roll, pos);
        EXPECT_TRUE(Near(m, float4x3(c.expected, pos)));
    }

    // MakeYRotation takes the position first and the angle second, and must equal the turn about Y
    // with that position in its last row.
    EXPECT_TRUE(Near(MakeYRotation(pos, 0.7f), float4x3(MatrixRotationY3x3(0.7f), pos)));
}

TEST(MathMatrix, AxisRotationAgreesWithAxesAndIsOrthonormal)
{
    // On the main axes the general formula must agree with the three special builders, also for no
    // turn, a negative angle and half a turn.
    for (const float a : {0.0f, 0.5f, -1.3f, kPi}) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(Near(MakeAxisRotation({1, 0, 0}, a), MatrixRotationX3x3(a)));
        EXPECT_TRUE(Near(MakeAxisRotation({0, 1, 0}, a), MatrixRotationY3x3(a)));
        EXPECT_TRUE(Near(MakeAxisRotation({0, 0, 1}, a), MatrixRotationZ3x3(a)));
    }

    // A third of a turn about the diagonal cycles the axes: x -> y -> z -> x.
    const float3 diagonal = Normalize(float3(1, 1, 1));
    const float3x3 cycle = MakeAxisRotation(diagonal, 2 * kPi / 3);
    EXPECT_TRUE(Near(cycle, float3x3({0, 1, 0}, {0, 0, 1}, {1, 0, 0})));

    const float3x3 m = MakeAxisRotation(Normalize(float3(2, -1, 0.5f)), 0.9f);
    // A matrix whose product with its transpose is the identity has rows of length 1 at right
    // angles, so it neither scales nor shears. The axis is normalized before the call.
    EXPECT_TRUE(Near(m * Transpose(m), float3x3::Identity()));
    EXPECT_TRUE(Near(Transform(diagonal, cycle), diagonal));  // the axis stays put
}

TEST(MathMatrix, MultiplyConcatenatesLocalThenParent)
{
    // A child 5 units ahead of a parent at (100, 0, 0) that has turned a quarter.
    const float4x3 local = Translate({0, 0, 5});
    const float4x3 parent = MakeYRotation({100, 0, 0}, kPi / 2);
    const float4x3 world = local * parent;
    EXPECT_TRUE(Near(world.Translation(), {105, 0, 0}));
    EXPECT_TRUE(Near(TransformPoint({0, 0, 0}, world), {105, 0, 0}));

    const float4x3 a = Translate({1, 2, 3});
    const float4x3 b = MakeYRotation({10, 0, 0}, kPi / 2);
    // The origin first moves to (1, 2, 3). The turn makes that (3, 2, -1), and the position adds
    // 10 to x.
    EXPECT_TRUE(Near(TransformPoint({0, 0, 0}, a * b), {13, 2, -1}));

    // Rotation, translation and uneven scale together, so the rule that a product equals two
    // transforms in turn is tested on more than rigid matrices.
    const float4x3 c = MatrixFromAngles(0.3f, -0.2f, 0.9f, {4, 5, 6}) * Scale(2, 3, 0.5f);
    const float3 p(-1.5f, 2, 7);
    EXPECT_TRUE(Near(TransformPoint(p, a * c), TransformPoint(TransformPoint(p, a), c)));
    EXPECT_TRUE(Near(TransformDirection(p, a * c), TransformDirection(TransformDirection(p, a), c)));
    EXPECT_TRUE(Near(TransformDirection(p, a), p));  // a direction ignores translation
    EXPECT_EQ(c * float4x3::Identity(), c);
    EXPECT_EQ(float4x3::Identity() * c, c);

    // The 4x4 form agrees with the affine product.
    const float4x4 wide = float4x4(a) * float4x4(c);
    const float4x4 direct(a * c);
    EXPECT_TRUE(Near(&wide.m[0][0], &direct.m[0][0], 16, kTol));
    const float4 q = Transform(float4(p, 1), float4x4(c));
    EXPECT_TRUE(Near(q.xyz(), TransformPoint(p, c)));
    // A point goes in with w = 1 and must come out with exactly 1, as the last column of an affine
    // matrix is 0, 0, 0, 1.
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(Transpose(float4x4::Identity()), float4x4::Identity());

    // 2D affine transforms concatenate the same way.
    const float3x2 s({2, 0}, {0, 2}, {1, 1});
    const float3x2 t({0, 1}, {-1, 0}, {0, 5});
    const float2 p2 = TransformPoint(TransformPoint(float2(3, 4), s), t);
    EXPECT_EQ(TransformPoint(float2(3, 4), s * t), p2);
    EXPECT_EQ(p2, float2(-9, 12));
    EXPECT_EQ(TransformPoint(float2(3, 4), float3x2::Identity()), float2(3, 4));
}

TEST(MathMatrix, InverseRoundTrips)
{
    // The cases go from rigid to sheared, whose determinant is 25, and to a very small scale. With
    // 1e-6 on each axis the determinant is about 1e-18, which must still count as invertible.
    const std::vector<float4x3> cases = {
        float4x3::Identity(),
        Translate({-20000, 350, 1e4f}),
        MatrixFromAngles(0.3f, -1.2f, 2.5f, {10, -20, 30}),
        Scale(2, 0.25f, 10) * MatrixFromAngles(-2, 0.5f, 0.1f, {1, 2, 3}),
        float4x3({1, 2, 0}, {0, 1, 3}, {4, 0, 1}, {7, 8, 9}),  // shear
        Scale(1e-6f, 1e-6f, 1e-6f),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const float4x3& m = cases[i];
        float4x3 inv;
        ASSERT_TRUE(Inverse(m, inv));
        // Both orders are checked, as a wrong translation row could cancel in one of them. The
        // tolerance is wider here because rounding errors grow through the inverse and the
        // product.
        EXPECT_TRUE(Near(m * inv, float4x3::Identity(), 1e-3f));
        EXPECT_TRUE(Near(inv * m, float4x3::Identity(), 1e-3f));
        const float3 p(3, -4, 5);
        EXPECT_TRUE(Near(TransformPoint(TransformPoint(p, m), inv), p, 1e-3f));
    }

    const float3x3 r = MakeAxisRotation(Normalize(float3(1, 2, 3)), 0.8f);
    float3x3 rInv;
    ASSERT_TRUE(Inverse(r, rInv));
    // For a pure rotation the inverse is the transpose, which gives a check that does not depend
    // on the inverse code.
    EXPECT_TRUE(Near(rInv, Transpose(r)));
}

TEST(MathMatrix, SingularOrNonFiniteHasNoInverse)
{
    struct Case {
        const char* name;
        float4x3 m;
    };
    // The last case has a valid matrix but no usable inverse: the reciprocal of 1e-39 is 1e39,
    // above the largest float. The infinite translation shows that the last row is examined too,
    // not just the rotation part.
    const std::vector<Case> cases = {
        {"zero", float4x3()},
        {"flattened axis", Scale(1, 0, 1) * Translate({1, 2, 3})},
        {"two equal rows", float4x3({1, 2, 3}, {1, 2, 3}, {0, 0, 1}, {0, 0, 0})},
        {"NaN in rotation", float4x3({kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0})},
        {"infinite translation", Translate({kInf, 0, 0})},
        {"inverse overflows", Scale(1e-39f, 1e-39f, 1e-39f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a scale by 5, so that a failing Inverse which left its output alone would be
        // noticed; it has to write the identity.
        float4x3 out = Scale(5, 5, 5);
        EXPECT_FALSE(Inverse(c.m, out));
        EXPECT_EQ(out, float4x3::Identity());
        // The form that returns the matrix has no flag, so a caller sees the identity and cannot
        // tell this failure from a real identity inverse.
        EXPECT_EQ(Inverse(c.m), float4x3::Identity());
    }
}

TEST(MathMatrix, DirectionMatrixHandValues)
{
    // Aiming along +z from the origin gives the identity frame at the target.
    EXPECT_TRUE(Near(BuildDirectionMatrix({0, 0, 0}, {0, 0, 10}, {0, 1, 0}), Translate({0, 0, 10})));
    // Aiming along +x is a quarter yaw.
    EXPECT_TRUE(Near(BuildDirectionMatrix({0, 0, 0}, {10, 0, 0}, {0, 1, 0}),
                     MakeYRotation({10, 0, 0}, kPi / 2)));

    // The direction is (3, 4, 0) / 5 = (0.6, 0.8, 0) and becomes the z row. The position row is
    // the target, not the source.
    const float4x3 m = BuildDirectionMatrix({1, 2, 3}, {4, 6, 3}, {0, 0, 1});
    EXPECT_TRUE(Near(m.Row(2), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(Near(m.Row(0), {-0.8f, 0.6f, 0}));  // up x z
    EXPECT_TRUE(Near(m.Row(1), {0, 0, 1}));
    EXPECT_EQ(m.Translation(), float3(4, 6, 3));
}

TEST(MathMatrix, DirectionMatrixDegenerateInputGivesZeroRows)
{
    struct Case {
        const char* name;
        float3 source, target, up;
        float3 z;  // X and Y are zero in every case
    };
    // When up is parallel to the direction or zero, their cross product has no length, so x and y
    // become zero rows while z survives. Without a usable direction z is zero as well. The result
    // is then no rotation and cannot be inverted.
    const std::vector<Case> cases = {
        {"source equals target", {5, 6, 7}, {5, 6, 7}, {0, 1, 0}, {0, 0, 0}},
        {"up along the direction", {0, 0, 0}, {0, 8, 0}, {0, 1, 0}, {0, 1, 0}},
        {"up against the direction", {0, 9, 0}, {0, 1, 0}, {0, 3, 0}, {0, -1, 0}},
        {"zero up", {0, 0, 0}, {0, 0, 4}, {0, 0, 0}, {0, 0, 1}},
        {"NaN source", {kNaN, 0, 0}, {1, 2, 3}, {0, 1, 0}, {0, 0, 0}},
        {"NaN up", {0, 0, 0}, {0, 0, 1}, {0, kNaN, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float4x3 m = BuildDirectionMatrix(c.source, c.target, c.up);
        EXPECT_FALSE(HasNaN(m));
        // Compared exactly: the rows must be true zeros, not small leftovers of rounding.
        EXPECT_EQ(m.Row(0), float3());
        EXPECT_EQ(m.Row(1), float3());
        EXPECT_EQ(m.Row(2), c.z);
        EXPECT_EQ(m.Translation(), c.target);
        // The view matrix is built from the same kind of input, so it must stay free of NaN too;
        // its values are not fixed here.
        EXPECT_FALSE(HasNaN(BuildLookAtMatrix(c.source, c.target, c.up)));
    }
}

TEST(MathMatrix, LookAtInvertsDirectionMatrix)
{
    struct Case {
        float3 p, q, up;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {-40, 7, 12}, {0, 1, 0}},
        {{100, 50, -3}, {90, 52, 4}, {0.3f, 1, 0.2f}},
        {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const float4x3 view = BuildLookAtMatrix(c.p, c.q, c.up);
        const float4x3 place = BuildDirectionMatrix(c.p, c.q, c.up);
        // The view matrix undoes the placement, so their product is the identity. Up vectors that
        // are not at right angles to the direction are among the cases, since the builder has to
        // straighten them.
        EXPECT_TRUE(Near(view * place, float4x3::Identity(), 1e-4f));
        EXPECT_TRUE(Near(view, Inverse(place), 1e-4f));
        // The eye sits at q and looks away from p.
        EXPECT_TRUE(Near(TransformPoint(c.q, view), {0, 0, 0}, 1e-4f));
        // The point p lies behind the eye at the full distance between the two points, hence the
        // negative z.
        EXPECT_TRUE(Near(TransformPoint(c.p, view), {0, 0, -Length(c.q - c.p)}, 1e-3f));
    }

    // Placing along +x gives x = (0, 0, -1), y = (0, 1, 0), z = (1, 0, 0) at (10, 0, 0).
    // Transposing the rotation and turning the negated position with it leaves the translation (0,
    // 0, -10).
    EXPECT_TRUE(Near(BuildLookAtMatrix({0, 0, 0}, {10, 0, 0}, {0, 1, 0}),
                     float4x3({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -10})));
}

// Left-handed projections: the corners of the view volume land on the
// corners of x, y in -1..1 and depth 0..1 after the division by w.
TEST(MathMatrix, LeftHandedProjectionsMapTheirVolumeOntoTheUnitBox)
{
    struct Case {
        const char* name;
        float4x4 m;
        float3 low, high;  // the points that map to (-1, -1, 0) and (1, 1, 1)
    };
    // Width and height of the perspective volume are measured at the near plane. Between depths 1
    // and 11 it grows elevenfold, so half of 4 by 2 becomes 22 by 11 at the far corner.
    const std::vector<Case> cases = {
        {"off-centre orthographic", OrthoOffCenterLH(-2, 6, 1, 5, 10, 30), {-2, 1, 10}, {6, 5, 30}},
        {"centred orthographic", OrthoLH(2, 1, 0.5f, 3.5f), {-1, -0.5f, 0.5f}, {1, 0.5f, 3.5f}},
        {"perspective", PerspectiveLH(4, 2, 1, 11), {-2, -1, 1}, {22, 11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float4 a = Transform(float4(c.low.x, c.low.y, c.low.z, 1), c.m);
        const float4 b = Transform(float4(c.high.x, c.high.y, c.high.z, 1), c.m);
        // Dividing by w matters for the perspective case; in the orthographic ones w is 1 and the
        // division changes nothing.
        EXPECT_TRUE(Near(float3(a.x, a.y, a.z) * (1.0f / a.w), {-1, -1, 0}));
        EXPECT_TRUE(Near(float3(b.x, b.y, b.z) * (1.0f / b.w), {1, 1, 1}));
    }
    const float4x4 p = PerspectiveLH(4, 2, 1, 11);
    // Copying the depth into w is what makes the later division shrink distant points; the zero
    // below keeps the fixed 1 of an affine matrix out of it.
    EXPECT_EQ(p.m[2][3], 1.0f) << "w is the view depth";
    EXPECT_EQ(p.m[3][3], 0.0f);

    // A volume without extent gives zeros, never an infinity or a NaN.
    for (const float4x4& m : {OrthoOffCenterLH(3, 3, 1, 1, 5, 5), OrthoLH(0, 0, 2, 2), PerspectiveLH(0, 0, 1, 1)})
        for (const auto& row : m.m)
            for (float v : row)
                EXPECT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------- boxes

TEST(MathAABB, ConstantsAndGrowing)
{
    // The empty box is turned inside out: its minimum lies above its maximum, so the first point
    // added replaces both. That is also why it is not valid, whereas a default box is a valid
    // single point at the origin.
    EXPECT_EQ(AABB::Empty(), AABB({20000, 20000, 20000}, {-20000, -20000, -20000}));
    EXPECT_EQ(AABB::World(), AABB({-20000, -20000, -20000}, {20000, 20000, 20000}));
    EXPECT_EQ(AABB::Unit(), AABB({-1, -1, -1}, {1, 1, 1}));
    EXPECT_FALSE(AABB::Empty().IsValid());
    EXPECT_TRUE(AABB().IsValid());

    AABB box = AABB::Empty();
    box.AddPoint({1, 2, 3});
    EXPECT_EQ(box, AABB({1, 2, 3}, {1, 2, 3}));
    box.AddPoint({-4, 5, 0});
    EXPECT_EQ(box, AABB({-4, 2, 0}, {1, 5, 3}));

    // The empty box's start value bounds the minimum beyond the world.
    AABB far = AABB::Empty();
    far.AddPoint({30000, 0, 0});
    EXPECT_EQ(far.m_vcMin.x, 20000.0f);
    EXPECT_EQ(far.m_vcMax.x, 30000.0f);

    AABB u({0, 0, 0}, {1, 1, 1});
    // Each side takes the lower minimum and the higher maximum on its own: x reaches down to -2
    // from the second box, while its upper end 1 stays from the first.
    u.Union(AABB({-2, 0.5f, 0.5f}, {0.5f, 3, 0.5f}));
    EXPECT_EQ(u, AABB({-2, 0, 0}, {1, 3, 1}));
    AABB fromEmpty = AABB::Empty();
    // Union with the empty box on the left gives the other box unchanged, so it can start off a
    // loop over boxes.
    fromEmpty.Union(u);
    EXPECT_EQ(fromEmpty, u);

    // The two points need not be ordered; the components are sorted one by one, here x from the
    // second point and y from the first for the minimum.
    EXPECT_EQ(AABB::FromPoints({3, -1, 5}, {1, 2, -5}), AABB({1, -1, -5}, {3, 2, 5}));
    EXPECT_EQ(u.Center(), float3(-0.5f, 1.5f, 0.5f));
    EXPECT_EQ(u.Size(), float3(3, 3, 1));
}

TEST(MathAABB, ContainsAndIntersects)
{
    const AABB box({0, 0, 0}, {2, 2, 2});
    struct Case {
        float3 p;
        bool inside;
    };
    // Points on the surface count as inside, at the minimum as well as at the maximum corner.
    const std::vector<Case> points = {
        {{1, 1, 1}, true}, {{0, 0, 0}, true}, {{2, 2, 2}, true}, {{2.01f, 1, 1}, false}, {{1, -0.1f, 1}, false},
    };
    for (const Case& c : points)
        EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    EXPECT_TRUE(box.Intersects(AABB({1, 1, 1}, {5, 5, 5})));
    EXPECT_TRUE(box.Intersects(AABB({2, 0, 0}, {3, 1, 1})));  // touching faces
    EXPECT_FALSE(box.Intersects(AABB({0, 3, 0}, {1, 4, 1})));
    // The inverted limits of the empty box meet nothing here: its minimum of 20000 lies beyond the
    // maximum of 2.
    EXPECT_FALSE(box.Intersects(AABB::Empty()));
}

TEST(MathAABB, TransformBoundsAllCorners)
{
    const float r = std::sqrt(2.0f);
    // Turned by 45 degrees, the corners at (±1, ±1) in x and z come to lie on the axes at a
    // distance of √2, so the box grows in both while y stays as it was.
    const AABB turned = TransformAABB(AABB::Unit(), MakeYRotation({10, 0, 0}, kPi / 4));
    EXPECT_TRUE(Near(turned.m_vcMin, {10 - r, -1, -r}));
    EXPECT_TRUE(Near(turned.m_vcMax, {10 + r, 1, r}));

    // A general matrix: the result is exactly the bound of the eight corners.
    const AABB box({-1, 2, 0}, {3, 5, 0.5f});
    // The negative scale mirrors y and the rotation mixes the axes, so transforming just the two
    // extreme corners would not give the right box.
    const float4x3 m = Scale(2, -1, 3) * MatrixFromAngles(0.4f, 1.1f, -0.3f, {7, 8, 9});
    AABB expected = AABB::Empty();
    for (const float x : {box.m_vcMin.x, box.m_vcMax.x}) {
        for (const float y : {box.m_vcMin.y, box.m_vcMax.y}) {
            for (const float z : {box.m_vcMin.z, box.m_vcMax.z})
                expected.AddPoint(TransformPoint({x, y, z}, m));
        }
    }
    // Compared exactly, in both argument orders.
    EXPECT_EQ(TransformAABB(box, m), expected);
    EXPECT_EQ(TransformAABB(m, box), expected);
    EXPECT_EQ(TransformAABB(box, float4x3::Identity()), box);
}

// ---------------------------------------------------------------- moving averages

TEST(MathAverage, MovingAverage3FillsThenSlides)
{
    MovingAverage3 avg;
    avg.SetSize(5);
    EXPECT_EQ(avg.GetAverage(), float3());

    // With three of five places taken, the mean is over the samples present: (1 + 2 + 3) / 3 = 2,
    // not 6 / 5.
    for (int i = 1; i <= 3; ++i)
        avg.AddSample(float3(1, 1, 1) * static_cast<float>(i));
    EXPECT_EQ(avg.GetAverage(), float3(2, 2, 2));

    // Push continues the same series as AddSample. Seven samples into five places drop 1 and 2.
    for (int i = 4; i <= 7; ++i)
        avg.Push(float3(1, 1, 1) * static_cast<float>(i));
    EXPECT_TRUE(avg.IsFilled());
    EXPECT_EQ(avg.GetAverage(), float3(5, 5, 5));  // the mean of 3..7
}

TEST(MathAverage, RunningAverageTables)
{
    struct Case {
        const char* name;
        uint32_t window;
        std::vector<float> samples;
        std::vector<float> averages;  // after each sample
    };
    // While the window fills, the divisor is the number of samples so far: 3, then (3 + 6) / 2 =
    // 4.5. Once full, the oldest sample leaves: (6 + 9 + 12) / 3 = 9. A window of size 0 must not
    // divide by zero and stays at 0.
    const std::vector<Case> cases = {
        {"fills then slides", 3, {3, 6, 9, 12, 15}, {3, 4.5f, 6, 9, 12}},
        {"window of one", 1, {4, -2, 7}, {4, -2, 7}},
        {"wraps twice", 2, {1, 3, 5, 7, 9}, {1, 2, 4, 6, 8}},
        {"no window ignores samples", 0, {5, 6}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningAverage avg;
        avg.SetSize(c.window);
        for (size_t i = 0; i < c.samples.size(); ++i) {
            avg.AddSample(c.samples[i]);
            EXPECT_FLOAT_EQ(avg.GetAverage(), c.averages[i]) << "after sample " << i;
        }
    }

    RunningAverage2 avg2;
    avg2.SetSize(2);
    avg2.AddSample({2, 4});
    avg2.AddSample({4, 8});
    avg2.AddSample({6, 0});
    // The first sample has left the window of two, so the mean is (4 + 6) / 2 and (8 + 0) / 2.
    EXPECT_EQ(avg2.GetAverage(), float2(5, 4));
}

TEST(MathAverage, ResetAndResizeStartOver)
{
    // Old samples must not leak into the average after a reset.
    RunningAverage avg;
    avg.SetSize(4);
    // Five samples in a window of four, so the position has already wrapped before the reset; both
    // sum and count must start again from nothing.
    for (const float s : {100.0f, 100.0f, 100.0f, 100.0f, 100.0f})
        avg.AddSample(s);
    avg.Reset();
    EXPECT_EQ(avg.GetAverage(), 0.0f);
    avg.AddSample(2);
    EXPECT_EQ(avg.GetAverage(), 2.0f);
    avg.AddSample(4);
    EXPECT_EQ(avg.GetAverage(), 3.0f);

    // Shrinking the window after the position has passed its new end.
    avg.AddSample(6);
    avg.SetSize(2);
    EXPECT_EQ(avg.GetSize(), 2u);
    EXPECT_EQ(avg.GetAverage(), 0.0f);
    for (const float s : {1.0f, 2.0f, 3.0f})
        avg.AddSample(s);
    EXPECT_EQ(avg.GetAverage(), 2.5f);
}

TEST(MathAverage, SumIsRebuiltOncePerWindow)
{
    // A huge sample swallows the small ones in the running sum; once it has
    // left and a whole window has passed, the average is exact again.
    RunningAverage avg;
    avg.SetSize(4);
    // Floats near 1e8 are 8 apart, so adding 1 to such a sum changes nothing, and subtracting 1e8
    // later would leave the ones uncounted.
    avg.AddSample(1e8f);
    // The first three ones share the window with the huge sample, the fourth pushes it out, and
    // the remaining three slide on over ones.
    for (int i = 0; i < 7; ++i)
        avg.AddSample(1.0f);
    EXPECT_EQ(avg.GetAverage(), 1.0f);

    // A NaN sample spoils the average only while it is in the window.
    MovingAverage3 v;
    v.SetSize(3);
    v.AddSample({kNaN, 0, 0});
    EXPECT_TRUE(std::isnan(v.GetAverage().x));
    // The NaN stays in the window of three for the first two rounds, and the third replaces it.
    // Subtracting it from a running sum would give NaN for good, so the mean of 3 shows that the
    // sum was formed anew.
    for (int i = 0; i < 3; ++i) {
        v.AddSample({3, 3, 3});
        if (i < 2) {
            EXPECT_TRUE(std::isnan(v.GetAverage().x));
        }
    }
    EXPECT_EQ(v.GetAverage(), float3(3, 3, 3));
    v.AddSample({6, 6, 6});
    // The window holds 3, 3 and 6, so the rebuilt sum also slides correctly afterwards.
    EXPECT_EQ(v.GetAverage(), float3(4, 4, 4));
}

namespace {

TEST(MathTest, InverseAdjugateMatchesInverseAndZeroesSingularMatrices)
{
    const float4x3 m = MatrixFromAngles(0.3f, -0.7f, 1.1f, {4, -2, 9});
    float4x3 scaled = m;
    // Stretching one row makes the matrix more than a rotation, so its transpose is no longer its
    // inverse and the adjugate has to be divided by the real determinant.
    scaled.SetRow(1, m.Row(1) * 3.0f);
    EXPECT_TRUE(Near(InverseAdjugate(scaled), Inverse(scaled), 1e-4f));
    EXPECT_TRUE(Near(InverseAdjugate(scaled) * scaled, float4x3::Identity(), 1e-4f));
    float4x3 flat = m;
    // A zero row makes the determinant zero. A caller can recognise this failure by the zero
    // matrix, which no real inverse can be.
    flat.SetRow(2, {0, 0, 0});
    EXPECT_EQ(InverseAdjugate(flat), float4x3());  // not the identity Inverse answers
}

} // namespace
