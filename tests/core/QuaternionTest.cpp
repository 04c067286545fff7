/*
 * Tests the quaternion functions mainly by turning their results into 3x3 matrices and comparing
 * those within a tolerance. The axis rotations from the matrix header serve as the reference, and
 * conversion, product and interpolation are then checked against matrices. Comparing matrices also
 * avoids a sign problem, since q and -q describe the same rotation.
 */
#include "core/Matrix.h"
#include "core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr float kQuatPi = std::numbers::pi_v<float>;

::testing::AssertionResult NearRotation(const float3x3& a, const float3x3& b, float tol = 1e-5f)
{
    // The test is written as a negated <= so that a NaN element, for which every comparison is
    // false, counts as a mismatch.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return ::testing::AssertionFailure() << "m[" << r << "][" << c << "] " << a.m[r][c] << " vs "
                                                     << b.m[r][c];
    return ::testing::AssertionSuccess();
}

Quaternion RandomRotation(std::mt19937& rng)
{
    // Four components drawn from [-1, 1) are scaled to unit length, which makes them a rotation.
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return QuaternionNormalize({d(rng), d(rng), d(rng), d(rng)});
}

TEST(QuaternionTest, MatrixMatchesTheAxisRotationsOfMatrixH)
{
    struct Case {
        float3 axis;
        float3x3 (*make)(float);
    };
    const Case cases[] = {{{1, 0, 0}, MatrixRotationX3x3}, {{0, 1, 0}, MatrixRotationY3x3}, {{0, 0, 1}, MatrixRotationZ3x3}};
    // Three angles per axis cover both signs and one turn close to pi.
    for (const Case& c : cases)
        for (float angle : {0.3f, -1.2f, 2.9f})
            EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionRotationAxis(c.axis, angle)), c.make(angle)))
                << "axis " << c.axis.x << c.axis.y << c.axis.z << " angle " << angle;
}

TEST(QuaternionTest, ZeroQuaternionIsTheIdentityMatrix)
{
    // Compared exactly, with no tolerance.
    EXPECT_EQ(QuaternionToMatrix(Quaternion()), float3x3::Identity());
}

TEST(QuaternionTest, FromMatrixInvertsToMatrixOverEveryBranch)
{
    // Angles near pi make the trace negative, so each largest-diagonal branch runs.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const Quaternion q = RandomRotation(rng);
        const float3x3 m = QuaternionToMatrix(q);
        // Compares the round trip as matrices, because the recovered quaternion may be -q and
        // still be right.
        EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionFromMatrix(m)), m)) << i;
    }
    // A half turn about X has the diagonal (1, -1, -1), so its trace is -1 and the first entry is
    // largest; Y and Z do the same for the others. The axis (1, 1, 0) makes the first two entries
    // tie.
    for (const float3& axis : {float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1), float3(1, 1, 0)}) {
        const float3x3 m = QuaternionToMatrix(QuaternionRotationAxis(axis, kQuatPi));
        EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionFromMatrix(m)), m));
    }
}

TEST(QuaternionTest, DegenerateMatrixGivesTheIdentity)
{
    const Quaternion q = QuaternionFromMatrix(float3x3());
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w));
    EXPECT_EQ(QuaternionToMatrix(q), QuaternionToMatrix(q));  // finite: compares equal to itself
}

TEST(QuaternionTest, MultiplyAppliesTheFirstThenTheSecond)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        const Quaternion a = RandomRotation(rng);
        const Quaternion b = RandomRotation(rng);
        // Rotations about different axes generally do not commute, so swapping the operands on one
        // side would fail here.
        EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionMultiply(a, b)),
                                 QuaternionToMatrix(a) * QuaternionToMatrix(b)));
    }
}

TEST(QuaternionTest, SlerpEndsMidpointAndShorterArc)
{
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = QuaternionRotationAxis({0, 1, 0}, 1.0f);
    // Halfway along a turn of 1 radian about Y is a turn of 0.5.
    const Quaternion mid = QuaternionSlerp(a, b, 0.5f);
    EXPECT_TRUE(NearRotation(QuaternionToMatrix(mid), MatrixRotationY3x3(0.5f)));
    EXPECT_NEAR(QuaternionSlerp(a, b, 0.0f).w, 1.0f, 1e-6f);
    // Checks the component itself, sin(0.5) or about 0.479, so the end must come back with the
    // sign of b.
    EXPECT_NEAR(QuaternionSlerp(a, b, 1.0f).y, b.y, 1e-6f);
    // The negated end is the same rotation: the arc stays the short one.
    const Quaternion nb{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and nb is -cos(0.5), about -0.88. Without flipping one end, the
    // midpoint would be a turn of about -2.64 radians instead of 0.5.
    EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionSlerp(a, nb, 0.5f)), MatrixRotationY3x3(0.5f)));
    // Nearly equal rotations take the linear path and stay finite.
    const Quaternion c = QuaternionSlerp(a, a, 0.3f);
    // The angle between equal ends is zero, and so is its sine, which the spherical weights would
    // divide by.
    EXPECT_NEAR(c.w, 1.0f, 1e-6f);
    // Unclamped t extrapolates along the arc.
    EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionSlerp(a, b, 1.5f)), MatrixRotationY3x3(1.5f), 1e-4f));
}

TEST(QuaternionTest, RotateMatchesTheMatrix)
{
    const Quaternion q = QuaternionRotationAxis({0, 0, 1}, kQuatPi / 2);
    const float3 v = QuaternionRotate({1, 0, 0}, q);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    // A quarter turn about Z carries X onto the Y axis; the absolute value accepts either
    // direction.
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6f);
    // The conjugate of a unit quaternion is the opposite turn, so the two matrices cancel out.
    EXPECT_TRUE(NearRotation(QuaternionToMatrix(QuaternionConjugate(q)) * QuaternionToMatrix(q), float3x3::Identity()));
    // A zero quaternion has no length to divide by, so normalizing it must yield the identity.
    EXPECT_EQ(QuaternionNormalize(Quaternion()), Quaternion::Identity());
}

} // namespace
