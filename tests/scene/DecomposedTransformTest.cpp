/*
 * Takes matrices apart into rotation, scale and translation, puts them together again, and
 * compares the result with the start. Random rotations come from seeded generators, and their rows
 * are scaled by known factors so the expected parts are known too. Mirrored and flattened matrices
 * mark the limits of the round trip, and the last test blends two transforms, also beyond the end
 * of the range.
 */
#include "scene/DecomposedTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

::testing::AssertionResult NearMatrix(const float4x3& a, const float4x3& b, float tol = 1e-4f)
{
    // The comparison is negated so that a NaN in either matrix counts as a difference.
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(a.Data()[i] - b.Data()[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.Data()[i] << " vs " << b.Data()[i];
    return ::testing::AssertionSuccess();
}

// Reads ten floats in a row from rotation.x: four of the rotation and three each of scale and
// translation. This needs the members to lie together with rotation first.
bool AnyNaN(const DecomposedTransform& t)
{
    const float* p = &t.rotation.x;
    for (int i = 0; i < 10; ++i)
        if (std::isnan(p[i]))
            return true;
    return false;
}

float4x3 RandomRotationMatrix(std::mt19937& rng, const float3& position)
{
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return float4x3(QuaternionToMatrix(QuaternionNormalize({d(rng), d(rng), d(rng), d(rng)})), position);
}

// Multiplies the three axis rows and leaves the translation row as it is.
float4x3 ScaleRows(float4x3 m, const float3& s)
{
    m.SetRow(0, m.Row(0) * s.x);
    m.SetRow(1, m.Row(1) * s.y);
    m.SetRow(2, m.Row(2) * s.z);
    return m;
}

TEST(DecomposedTransformTest, DefaultComposesToTheIdentity)
{
    const DecomposedTransform t;
    // The default rotation is all zeros and not the unit quaternion, yet it must compose to the
    // identity.
    EXPECT_EQ(t.rotation, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(t.ToMatrix(), float4x3::Identity());
    DecomposedTransformArray a;
    // Growing the array has to construct its elements, or the scale would not be one.
    a.SetSize(3);
    EXPECT_EQ(a[2].scale, float3(1, 1, 1));
}

TEST(DecomposedTransformTest, ComposeOfDecomposeGivesTheMatrixBack)
{
    std::mt19937 rng(11);
    for (const float3& s : {float3(1, 1, 1), float3(2, 3, 4), float3(0.5f, 7, 0.01f)}) {
        for (int i = 0; i < 20; ++i) {
            const float4x3 m = ScaleRows(RandomRotationMatrix(rng, {1.5f, -2, 30}), s);
            const DecomposedTransform t(m);
            EXPECT_NEAR(t.scale.x, s.x, 1e-5f);
            EXPECT_NEAR(t.scale.y, s.y, 1e-5f);
            EXPECT_NEAR(t.scale.z, s.z, 1e-5f);
            EXPECT_EQ(t.translation, float3(1.5f, -2, 30));
            EXPECT_TRUE(NearMatrix(t.ToMatrix(), m)) << "scale " << s.x << " " << s.y << " " << s.z;
        }
    }
}

TEST(DecomposedTransformTest, MirroredMatrixGivesPositiveScalesAndIsNotRebuilt)
{
    float4x3 m = ScaleRows(float4x3::Identity(), {2, 3, 4});
    // Scale is the length of a row, so the row (0, -3, 0) gives 3 and its sign is lost. That is
    // why the matrix cannot be rebuilt.
    m.SetRow(1, -m.Row(1));
    DecomposedTransform t;
    DecomposeTransform(m, t);
    EXPECT_EQ(t.scale, float3(2, 3, 4));
    EXPECT_FALSE(NearMatrix(t.ToMatrix(), m));
    EXPECT_FALSE(AnyNaN(t));
}

TEST(DecomposedTransformTest, ZeroLengthRowsGiveScaleZeroAndNoNaN)
{
    std::mt19937 rng(5);
    const float4x3 r = RandomRotationMatrix(rng, {4, 5, 6});
    for (int row = 0; row < 3; ++row) {
        float4x3 m = r;
        m.SetRow(row, {0, 0, 0});
        const DecomposedTransform t(m);
        EXPECT_FALSE(AnyNaN(t)) << row;
        EXPECT_EQ((&t.scale.x)[row], 0.0f);
        // One flat axis keeps the rotation of the other two.
        EXPECT_TRUE(NearMatrix(t.ToMatrix(), m)) << row;
    }
    float4x3 flat;
    // With only one row left there is no rotation to recover, so the identity is expected.
    flat.SetRow(0, {3, 0, 0});
    const DecomposedTransform t(flat);
    EXPECT_FALSE(AnyNaN(t));
    EXPECT_EQ(t.rotation, Quaternion::Identity());
    EXPECT_EQ(t.scale, float3(3, 0, 0));
}

TEST(DecomposedTransformTest, InterpolationPartByPartWithoutClamping)
{
    std::mt19937 rng(2);
    DecomposedTransform a(ScaleRows(RandomRotationMatrix(rng, {0, 0, 0}), {1, 2, 3}));
    DecomposedTransform b(ScaleRows(RandomRotationMatrix(rng, {10, -4, 2}), {3, 2, 1}));
    const DecomposedTransform t0 = InterpolateTransform(a, b, 0.0f);
    EXPECT_EQ(t0.translation, a.translation);
    EXPECT_EQ(t0.scale, a.scale);
    EXPECT_EQ(t0.rotation, QuaternionSlerp(a.rotation, b.rotation, 0.0f));
    const DecomposedTransform t1 = InterpolateTransform(a, b, 1.0f);
    EXPECT_EQ(t1.translation, b.translation);
    EXPECT_EQ(t1.scale, b.scale);
    // At 1.5 the x translation is 0 + 1.5 * 10 = 15, the x scale 1 + 1.5 * 2 = 4, and the z scale
    // 3 - 1.5 * 2 = 0.
    const DecomposedTransform t15 = InterpolateTransform(a, b, 1.5f);
    EXPECT_NEAR(t15.translation.x, 15.0f, 1e-5f);
    EXPECT_NEAR(t15.translation.y, -6.0f, 1e-5f);
    EXPECT_NEAR(t15.scale.x, 4.0f, 1e-5f);
    EXPECT_NEAR(t15.scale.z, 0.0f, 1e-5f);
    EXPECT_EQ(t15.rotation, QuaternionSlerp(a.rotation, b.rotation, 1.5f));
}

} // namespace
