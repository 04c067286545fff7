/*
 * Checks the projective map between the unit square and a ground quad, and the steps that derive
 * that quad from a camera. Corners and horizon go into one process-wide SEA_PROJECTOR; building it
 * fills the matrices that the grid-to-plane and plane-to-quad calls then use. Some tests write the
 * corners by hand, others let a camera or a point set produce them. The last test compares the
 * finished quad with sea hits traced independently through the camera's inverse matrix. The
 * fixture resets the shared projector around each test, so no corners carry over.
 */
#include "core/Matrix.h"
#include "view/CCamera.h"
#include "water/SeaGridValues.h"
#include "water/SeaProjector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

class SeaProjectorTest : public ::testing::Test {
protected:
    void SetUp() override { SeaProjector() = SEA_PROJECTOR(); }
    void TearDown() override { SeaProjector() = SEA_PROJECTOR(); }

    // The up vector is fixed at +y, so the line from eye to target must not be vertical, or the
    // view has no defined sideways axis. Steep cameras below therefore keep a small z offset.
    static std::unique_ptr<CCamera> MakeCamera(const float3& eye, const float3& target, float fFov = 0.8f,
                                               float fAspect = 1.333f, float fNear = 0.5f, float fFar = 5000.0f)
    {
        auto pCamera = std::make_unique<CCamera>(1);
        pCamera->SetProjection(fFov, fAspect, fNear, fFar);
        pCamera->SetLookAt(eye, target, float3(0, 1, 0));
        pCamera->SetOrigin(float3());
        return pCamera;
    }
};

float2 Apply(const float3x3& m, float u, float v)
{
    // The map is projective, so the result counts only after division by the third component;
    // without it only affine quads, such as the square below, would come out right.
    const float3 h = Transform(float3(u, v, 1.0f), m);
    return {h.x / h.z, h.y / h.z};
}

void ExpectNear(const float2& a, const float2& b, float tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

// Zero means the two vectors are parallel; the sign tells on which side of a the vector b lies.
// The tests use it for collinearity and for inside checks.
float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

// Corners 1 and 2 form the near edge (second coordinate 0) and corners 0 and 3 the far edge. The
// expected pairs below fix that numbering, which the other tests rely on.
TEST_F(SeaProjectorTest, GridCornersLandOnTheQuadAndTheInverseReturns)
{
    const struct {
        float2 c[4];
        float k;
    } cases[] = {
        {{{-400, 900}, {-5, 10}, {5, 10}, {400, 900}}, 0.35f},          // the usual trapezoid
        {{{0, 100}, {0, 0}, {100, 0}, {100, 100}}, 0.5f},               // a square: affine
        {{{-30, 700}, {-12, 3}, {20, 8}, {650, 120}}, 0.9f},            // skewed
        {{{1000, 2000}, {990, 1010}, {1010, 1012}, {1400, 2100}}, 0.01f}, // far from the origin
    };
    for (const auto& c : cases) {
        SEA_PROJECTOR& p = SeaProjector();
        std::copy(std::begin(c.c), std::end(c.c), p.vcCorners);
        p.fHorizon = c.k;
        BuildSeaProjector();
        // The tolerance grows with the coordinates, since float error does: the first quad has two
        // far corners about 985 from the origin and gets roughly 0.2, the square only about 0.024.
        const float tol = 1e-4f * (1.0f + Length(c.c[0]) + Length(c.c[3]));
        ExpectNear(Apply(p.mxProj, 0, 0), c.c[1], tol, "(0, 0) -> corner 1");
        ExpectNear(Apply(p.mxProj, 1, 0), c.c[2], tol, "(1, 0) -> corner 2");
        ExpectNear(Apply(p.mxProj, 0, 1), c.c[0], tol, "(0, 1) -> corner 0");
        ExpectNear(Apply(p.mxProj, 1, 1), c.c[3], tol, "(1, 1) -> corner 3");
        for (float u : {0.0f, 0.3f, 1.0f})
            for (float v : {0.0f, 0.5f, 0.97f}) {
                // The trip back needs two steps: the plane point returns to quad coordinates, and
                // its second coordinate is still bent by the horizon, so SeaQuadToRow must undo
                // that before it can equal v.
                const float2 plane = SeaGridToPlane(u, v);
                const float2 q = SeaPlaneToQuad(plane);
                EXPECT_NEAR(q.x, u, 1e-3f) << c.k;
                EXPECT_NEAR(SeaQuadToRow(q.y), v, 1e-3f) << c.k;
            }
        EXPECT_NEAR(SeaRowToQuad(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(SeaRowToQuad(1.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(SeaRowToQuad(0.5f), c.k, 1e-5f) << "the middle row lands at k";
        // The distance is taken from the plane's origin to the middle of the near edge: for the
        // trapezoid the middle is (0, 10), giving 10.
        EXPECT_NEAR(p.fMinSeaDistance, Length((c.c[1] + c.c[2]) * 0.5f), 1e-3f);
        ExpectNear(p.vcSideDir, Normalize(c.c[3] - c.c[2]), 1e-5f, "side direction");
    }
}

// These quads have no area, so no true inverse exists: one point four times, four points on a
// line, and two pairs of equal corners. No particular result is expected, only that no infinity or
// NaN reaches the matrices or a mapped point.
TEST_F(SeaProjectorTest, DegenerateQuadsStayFinite)
{
    const float2 point(7, 7);
    const float2 quads[][4] = {{point, point, point, point},
                               {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
                               {{0, 0}, {0, 0}, {10, 0}, {10, 0}}};
    for (const auto& q : quads) {
        SEA_PROJECTOR& p = SeaProjector();
        std::copy(std::begin(q), std::end(q), p.vcCorners);
        p.fHorizon = 0.5f;
        BuildSeaProjector();
        for (const auto& row : p.mxInvProj.m)
            for (float v : row)
                EXPECT_TRUE(std::isfinite(v));
        for (const auto& row : p.mxProj.m)
            for (float v : row)
                EXPECT_TRUE(std::isfinite(v));
        const float2 g = SeaPlaneToQuad({3, 4});
        EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y));
    }
}

TEST_F(SeaProjectorTest, HorizonStaysWithinItsBounds)
{
    // The expected values equal half the larger of the view's downward part and fMinAspect,
    // clamped at both ends. At 45 degrees the downward part is 0.707, so k is about 0.354; a floor
    // of 0.9 exceeds it and gives 0.45.
    const struct {
        float3 target;
        float fMinAspect;
        float kLow, kHigh;
    } cases[] = {
        {{0, 10, 100}, -1.0f, 5e-7f, 5e-7f},       // level view, no aspect floor: the lowest k
        {{0, 10, 100}, 1e9f, 0.99999899f, 0.99999899f},
        {{0, 0, 10}, 0.0f, 0.35f, 0.36f},           // 45 degrees down: half of 0.707
        {{0, 0, 10}, 0.9f, 0.45f, 0.45f},
    };
    for (const auto& c : cases) {
        const auto pCamera = MakeCamera({0, 10, 0}, c.target);
        ASSERT_TRUE(UpdateSeaProjector(*pCamera, 1.0f, c.fMinAspect)) << c.fMinAspect;
        // Three rows have equal bounds, so 1e-7 of slack absorbs rounding. It is small enough that
        // a horizon of exactly 0 or 1 would still fail.
        EXPECT_GE(SeaProjector().fHorizon, c.kLow - 1e-7f);
        EXPECT_LE(SeaProjector().fHorizon, c.kHigh + 1e-7f);
    }
}

TEST_F(SeaProjectorTest, NoSeaForAFrustumThatMissesTheSlab)
{
    // The view points almost straight down from 9000 and the default far distance is 5000, so it
    // ends near height 4000.
    const auto pHigh = MakeCamera({0, 9000, 0}, {0, 8000, 10});  // the far plane ends above the sea
    EXPECT_FALSE(UpdateSeaProjector(*pHigh, 1.0f, 0.5f));
    const auto pUp = MakeCamera({0, 50, 0}, {0, 60, 0.1f});       // looking up
    EXPECT_FALSE(UpdateSeaProjector(*pUp, 1.0f, 0.5f));
    // The counterpart of the case above: same eye position and arguments, but looking down, so the
    // refusal there comes from the direction alone.
    const auto pSeeing = MakeCamera({0, 50, 0}, {0, 0, 100});
    EXPECT_TRUE(UpdateSeaProjector(*pSeeing, 1.0f, 0.5f));
}

TEST_F(SeaProjectorTest, ACollapsedNearEdgeGetsLengthTwoAlongTheFarEdge)
{
    SEA_PROJECTOR& p = SeaProjector();
    // The far edge runs along (300, 400), or (0.6, 0.8) at unit length. With length two about (5,
    // 5), the near corners belong at (4.4, 4.2) and (5.6, 5.8).
    p.vcCorners[0] = {-100, 300};
    p.vcCorners[3] = {200, 700};
    p.vcCorners[1] = p.vcCorners[2] = {5, 5};
    WidenSeaNearEdge(1.0f);
    EXPECT_NEAR(Length(p.vcCorners[2] - p.vcCorners[1]), 2.0f, 1e-5f);
    EXPECT_NEAR(Cross(p.vcCorners[2] - p.vcCorners[1], p.vcCorners[3] - p.vcCorners[0]), 0.0f, 1e-3f);
    ExpectNear((p.vcCorners[1] + p.vcCorners[2]) * 0.5f, {5, 5}, 1e-5f, "about the common point");

    // A short edge is centred at 5 h; a long one stays.
    p.vcCorners[1] = {0, 0};
    // At h = 2 this edge of length 2 grows to 5 h = 10 about its middle (1, 0), hence -4 and 6.
    p.vcCorners[2] = {2, 0};
    WidenSeaNearEdge(2.0f);
    ExpectNear(p.vcCorners[1], {-4, 0}, 1e-5f, "short edge, left");
    ExpectNear(p.vcCorners[2], {6, 0}, 1e-5f, "short edge, right");
    WidenSeaNearEdge(1.0f);
    ExpectNear(p.vcCorners[1], {-4, 0}, 1e-5f, "long edge kept");
}

TEST_F(SeaProjectorTest, ALowCameraPullsTheNearEdgeBackToItself)
{
    for (const float y : {0.5f, 1.9f, 20.0f}) {
        const float3 eye(10, y, -30);
        const auto pCamera = MakeCamera(eye, eye + float3(1, -0.3f, 2));
        ASSERT_TRUE(UpdateSeaProjector(*pCamera, 1.0f, 0.5f)) << y;
        const SEA_PROJECTOR& p = SeaProjector();
        const float2 e(eye.x, eye.z);
        // The larger of the two near corners' distances ahead of the eye, measured on the ground.
        // Zero means that neither corner lies ahead and at least one is level with the camera.
        const float o = std::max(Dot(p.vcForward[0], p.vcCorners[1] - e), Dot(p.vcForward[0], p.vcCorners[2] - e));
        if (y < 2.0f)
            EXPECT_NEAR(o, 0.0f, 1e-2f) << y;
        else
            EXPECT_GT(o, 1.0f) << "a high camera keeps its near edge ahead";
    }
}

TEST_F(SeaProjectorTest, OnlyThePositiveSideQualifiesSoBothSideLinesMeetItsCandidate)
{
    // The rotation has to be set before the fit, which sorts points by these axes.
    ComputeSeaRotation(0.0f, 1.0f);  // forward +z, side -x: points with x <= 0 are the positive set
    const float2 eye(3, -4);
    // From the candidate (-10, 10), the point (-40, 100) lies 30 sideways over 90 forward, while
    // (-20, 60) lies 10 over 50. The first is further out, so the positive side line must pass
    // through it.
    const float2 rel[] = {{-40, 100}, {-10, 10}, {-20, 60}, {30, 20}};
    float2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = rel[i] + eye;
    ASSERT_TRUE(FitSeaTrapezoid(eye, points, 4));
    const float2* c = SeaProjector().vcCorners;
    const float2 candidate = points[1];
    ExpectNear(c[1], candidate, 1e-3f, "corner 1");
    ExpectNear(c[2], candidate, 1e-3f, "corner 2");
    EXPECT_NEAR(Cross(c[0] - candidate, points[3] - candidate), 0.0f, 1e-2f) << "negative line through its own point";
    EXPECT_NEAR(Cross(c[3] - candidate, points[0] - candidate), 0.0f, 1e-2f) << "positive line through its outermost";
    ExpectNear(c[3], points[0], 1e-3f, "far edge through the farthest point");
}

TEST_F(SeaProjectorTest, SideLinesKeepEveryNearPointInside)
{
    ComputeSeaRotation(0.0f, 1.0f);
    const float2 eye(-7, 2);
    // On each side an outermost far point and two near points, the inner one
    // of which would cut the outer one off.
    const float2 rel[] = {{-100, 200}, {-30, 10}, {-12, 20}, {100, 200}, {30, 10}, {12, 20}};
    float2 points[6];
    for (int i = 0; i < 6; ++i)
        points[i] = rel[i] + eye;
    ASSERT_TRUE(FitSeaTrapezoid(eye, points, 6));
    const float2* c = SeaProjector().vcCorners;
    ExpectNear(c[0], points[3], 1e-3f, "corner 0");
    ExpectNear(c[1], points[4], 1e-3f, "corner 1");
    ExpectNear(c[2], points[1], 1e-3f, "corner 2");
    ExpectNear(c[3], points[0], 1e-3f, "corner 3");
}

TEST_F(SeaProjectorTest, FitFailsWithoutPointsOrACandidate)
{
    ComputeSeaRotation(0.0f, 1.0f);
    // With a null array the count has to be checked before a point is read.
    EXPECT_FALSE(FitSeaTrapezoid({0, 0}, nullptr, 0));
    // With side -x, a point at x = 5 belongs to the negative set, so there is a point but no
    // candidate.
    const float2 one[] = {{5, 5}};
    EXPECT_FALSE(FitSeaTrapezoid({0, 0}, one, 1));
}

TEST_F(SeaProjectorTest, EveryVisibleHitOfTheSeaLiesInsideTheQuad)
{
    // The fixed seed repeats the same cameras on the same build, so the index in a failure message
    // identifies one.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int nChecked = 0;
    for (int iCamera = 0; iCamera < 200; ++iCamera) {
        const float yaw = unit(rng) * 6.2831853f;
        const float pitch = -1.45f + unit(rng) * 1.55f;  // from nearly down to a little up
        const float3 eye((unit(rng) - 0.5f) * 2000.0f, 3.0f + unit(rng) * 400.0f, (unit(rng) - 0.5f) * 2000.0f);
        const float3 dir(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
        const auto pCamera = MakeCamera(eye, eye + dir * 10.0f, 0.5f + unit(rng) * 0.7f, 1.0f + unit(rng),
                                        0.25f + unit(rng), 500.0f + unit(rng) * 15000.0f);
        const float h = 1.0f;
        if (!UpdateSeaProjector(*pCamera, h, 0.5f))
            continue;
        float4x4 inv;
        ASSERT_TRUE(pCamera->GetInverseViewProjection(inv));
        const float2* c = SeaProjector().vcCorners;
        const float2 quad[4] = {c[1], c[2], c[3], c[0]};
        float area = 0.0f;
        // Sums to twice the signed area. Only its sign is used, so the inside test works for
        // either winding of the quad.
        for (int i = 0; i < 4; ++i)
            area += Cross(quad[i], quad[(i + 1) % 4]);
        for (int sy = 0; sy <= 16; ++sy)
            for (int sx = 0; sx <= 16; ++sx) {
                const float x = -1.0f + sx / 8.0f, y = -1.0f + sy / 8.0f;
                // Depths 0 and 1 are the near and far ends of the ray through this screen point.
                const float4 n = Transform(float4(x, y, 0, 1), inv);
                const float4 f = Transform(float4(x, y, 1, 1), inv);
                const float3 a(n.x / n.w, n.y / n.w, n.z / n.w), b(f.x / f.w, f.y / f.w, f.z / f.w);
                // Keeps only rays that cross y = 0 between their ends. The negated form also skips
                // NaN, and the opposite signs keep the division below away from zero: a.y = 3 and
                // b.y = -9 give t = 0.25.
                if (!(a.y * b.y < 0.0f))
                    continue;
                const float t = a.y / (a.y - b.y);
                const float2 hit(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t);
                ++nChecked;
                for (int i = 0; i < 4; ++i) {
                    const float2 e = quad[(i + 1) % 4] - quad[i];
                    const float side = Cross(e, hit - quad[i]) * (area < 0.0f ? -1.0f : 1.0f);
                    // Divided by the edge length, this lets a hit lie outside by 0.001 of its
                    // distance from the corner plus one: about 1 unit at a distance of 1000.
                    ASSERT_GE(side, -1e-3f * Length(e) * (1.0f + Length(hit - quad[i])))
                        << "camera " << iCamera << " eye " << eye.x << "," << eye.y << "," << eye.z << " pitch "
                        << pitch << " hit " << hit.x << "," << hit.y << " edge " << i;
                }
            }
    }
    // Cameras without sea are skipped above, so without this count the test could pass having
    // checked nothing.
    EXPECT_GT(nChecked, 1000) << "the cameras must see the sea";
}
