// The shadow map without a device: its large casters, the sun, the
// generation shift and the two projection fits.
#include "CameraFixture.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "view/CCamera.h"
#include "view/CShadowMap.h"
#include "world/CAbstract3DObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using viewtest::ExpectNearVec;

// A large caster that reports a box to the shadow pass as game objects do:
// its corners in the camera's view space, the box in the shadow frame.
class CasterProbe : public CAbstract3DObject {
public:
    // pRendered is shared between probes so that a test can read the order in which the map
    // rendered them. The vector is borrowed and must outlive the probe; null switches the
    // recording off.
    CasterProbe(const AABB& box, const float4x3& mxWorld, std::vector<CasterProbe*>* pRendered = nullptr)
        : m_box(box), m_pRendered(pRendered)
    {
        m_mxWorld = mxWorld;
    }
    // The arguments and the render order are noted before the pass is looked at, so a probe that
    // was not given a map still records the call and then returns without reporting any geometry.
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override
    {
        nLastVisibility = nVisibility;
        nLastLod = nLod;
        bLastCollect = bCollect;
        if (m_pRendered)
            m_pRendered->push_back(this);
        (void)camera;
        ShadowPassRecord* pPass = m_pPass;
        if (!pPass)
            return;
        // Local space goes straight to the pass's view space here; z is still negative in front of
        // the camera, and the flip comes later, for the box alone.
        const float4x3 m = m_mxWorld * pPass->mxLightView;
        for (int i = 0; i < 8; ++i) {
            // A set bit picks the minimum on its axis: corner 0 is the maximum corner and corner 7
            // the minimum. FocusPointsBoxTheCasterInTheShadowFrame numbers its expected corners
            // the same way, so both must change together.
            const float3 corner{(i & 1) ? m_box.m_vcMin.x : m_box.m_vcMax.x, (i & 2) ? m_box.m_vcMin.y : m_box.m_vcMax.y,
                                (i & 4) ? m_box.m_vcMin.z : m_box.m_vcMax.z};
            pPass->m_aCasterCorners.Add(TransformPoint(corner, m));
        }
        AABB box = TransformAABB(m_box, m);
        // Negating z swaps the ends of the interval, so the old maximum becomes the new minimum: z
        // from -30 to -2 turns into 2 to 30. Negating in place would give a box whose minimum
        // exceeds its maximum.
        box = AABB({box.m_vcMin.x, box.m_vcMin.y, -box.m_vcMax.z}, {box.m_vcMax.x, box.m_vcMax.y, -box.m_vcMin.z});
        pPass->m_aCasterBoxes.Add(box);
        pPass->m_bbCasters.Union(box);
    }

    AABB m_box;
    std::vector<CasterProbe*>* m_pRendered;
    // The map it reports to (a camera's own map in the game).
    ShadowPassRecord* m_pPass = nullptr;
    // 99 is neither of the values the tests expect, 0 for the visibility and -1 for the level of
    // detail, so a probe that was not rendered cannot pass those checks.
    int32_t nLastVisibility = 99;
    int32_t nLastLod = 99;
    bool bLastCollect = false;
};

// Stands in for the game's environment with a sun the test can change between maps. It is handed
// over through CurrentFrame().pEnvironment, where BuildProjection picks the direction up.
class SunEnvironment : public IEnvironment {
public:
    float3 GetSunDirection() const override { return vcSun; }
    float3 vcSun{0.0f, -1.0f, 0.0f};
};

// The camera's view with its z column negated, as the fits use it.
float4x3 ShadowFrameOf(const float4x3& mxView)
{
    // The loop runs over the translation row as well as the three axis rows, so positions are
    // mirrored along with directions and depth in front of the camera becomes positive.
    float4x3 m = mxView;
    for (auto& row : m.m)
        row[2] = -row[2];
    return m;
}

// Returns the homogeneous result without dividing by w; callers divide where the matrix may be a
// perspective one.
float4 Project(const float3& p, const float4x4& m) { return Transform(float4(p, 1.0f), m); }

bool IsFinite(const float4x4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// Runs the map's steps without a device. Some tests register probes and let ProcessLargeCasters
// gather the focus points; others fill the points through SetFocus and call a fit or
// BuildProjection directly, which leaves out the casters.
class ShadowMapTest : public viewtest::CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_camera.SetProjection(1.0f, 1.0f, 0.5f, 1000.0f);
        // Looking along -z from the origin: the view transform is the identity.
        m_camera.SetLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
        // With the origin at zero, camera-relative positions equal world positions, so the tests
        // can write their boxes and points in world coordinates.
        m_camera.SetOrigin({0, 0, 0});
    }
    // A caster registered with its box in the camera's view space.
    void Register(CShadowMap& map, CasterProbe& probe)
    {
        const AABB view = TransformAABB(probe.m_box, probe.GetWorldMatrixRelative() * m_camera.m_mxRelView);
        // The z entries are depths, with the far one first: a box from z -30 to -2 gives 30 at
        // index 2 and 2 at index 5. The x and y entries keep the usual minimum and maximum order.
        const float afBox[6] = {view.m_vcMin.x, view.m_vcMin.y, -view.m_vcMin.z,
                                view.m_vcMax.x, view.m_vcMax.y, -view.m_vcMax.z};
        // The probe reports its corners to this map when rendered; without the link
        // ProcessLargeCasters would call it and get no focus points back.
        probe.m_pPass = &map;
        map.AddLargeCaster(&probe, afBox);
    }
    // One box of casters and focus points for the fits.
    static void SetFocus(CShadowMap& map, const std::vector<float3>& points)
    {
        // Both lists are emptied first, so a map can be given a new focus without keeping points
        // from an earlier one.
        map.m_aFocusPoints.SetSize(0);
        map.m_aCasterBoxes.SetSize(0);
        AABB box = AABB::Empty();
        for (const float3& p : points) {
            map.m_aFocusPoints.Add(p);
            box.Union(AABB(p, p));
        }
        // All points share one box. Its presence matters beyond its size: a fit that gives up
        // empties m_aCasterBoxes, and the tests read that as the sign of a dropped shadow.
        map.m_aCasterBoxes.Add(box);
        map.m_bbCasters = box;
    }

    CCamera m_camera{1};
};

} // namespace

// Pins the state of a new map, then updates the same map in both modes in turn, so the second pass
// also shows that the first left nothing behind.
TEST_F(ShadowMapTest, WithoutCastersTheRangeFadesAndProjectionStay)
{
    CShadowMap map(m_camera);
    EXPECT_EQ(map.m_pCamera, &m_camera);
    EXPECT_EQ(map.m_mxLightViewProj, float4x4::Identity());
    EXPECT_EQ(map.m_fFocusNear, 1e37f);
    EXPECT_TRUE(map.m_bFitRectangle);
    EXPECT_EQ(map.m_vcLightDir, float3(0, -1, 0));
    for (uint32_t dwMode : {CShadowMap::kPerspectiveFit, CShadowMap::kOrthographicFit}) {
        map.SetMode(dwMode);
        map.Update(m_camera);
        EXPECT_EQ(map.m_fFar, 100.0f);
        EXPECT_EQ(map.m_fFocusFar, 100.0f);
        EXPECT_EQ(map.GetFadeStart(), 0.05f);
        EXPECT_EQ(map.GetFadeEnd(), 96.0f);
        EXPECT_TRUE(map.m_aFocusPoints.IsEmpty());
        EXPECT_EQ(map.m_mxLightViewProj, float4x4::Identity()) << "nothing to fit: the projection stays";
    }
    // The texture transform still follows the (kept) projection.
    const float4 corner = Project({-1, 1, 0}, map.GetShadowMapTransform());
    // The transform takes clip space to texture space with y turned over: x = -1 gives -1 * 0.5 +
    // 0.5 = 0 and y = 1 gives 1 * -0.5 + 0.5 = 0, the top left of the map.
    EXPECT_FLOAT_EQ(corner.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.y, 0.0f);
    EXPECT_EQ(map.GetCurrentTexture(), nullptr);
    EXPECT_FALSE(map.CreateBuffers(1024)) << "no device";
}

// The nearest caster fixes the shadow range; casters that begin beyond it
// are never rendered.
TEST_F(ShadowMapTest, TheNearestCasterSetsTheRangeAndFartherOnesDrop)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> casters;  // (far depth, near depth)
        float d;
        // Indices into casters, in the order in which they are rendered and not the order of
        // registration; the comparison below is sensitive to it.
        std::vector<size_t> rendered;
    };
    // The expected ranges follow the caster with the smallest far depth: the greater of that far
    // depth and 11 times its near depth, with the near depth taken as at least 1. So {30, 2} gives
    // max(30, 22) = 30, {5, 0.5} gives max(5, 11) = 11, and in the last row {25, 20} gives max(25,
    // 220) = 220, although the other caster begins nearer. There the caster at index 1 is also
    // rendered first.
    const std::vector<Case> cases = {
        {"second starts beyond", {{30, 2}, {50, 40}}, 30.0f, {0}},
        {"registered far first", {{50, 40}, {30, 2}}, 30.0f, {1}},
        {"near depth below one", {{5, 0.5f}}, 11.0f, {0}},
        {"far depth wins", {{20, 0.5f}}, 20.0f, {0}},
        {"both inside", {{30, 2}, {25, 20}}, 220.0f, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShadowMap map(m_camera);
        // Values unlike the expected 0.05 and 96, so the checks below prove that
        // ProcessLargeCasters sets the fades itself.
        map.m_fFadeStart = 1.0f;
        map.m_fFadeEnd = 2.0f;
        std::vector<CasterProbe*> rendered;
        // The map and the rendered list keep plain pointers to the probes. Holding them by
        // unique_ptr keeps their addresses fixed while the vector grows.
        std::vector<std::unique_ptr<CasterProbe>> probes;
        for (const auto& [fFar, fNear] : c.casters) {
            // The camera looks along -z, so depths turn into negative z and the far depth supplies
            // the box's minimum.
            probes.push_back(std::make_unique<CasterProbe>(AABB({-1, -1, -fFar}, {1, 1, -fNear}),
                                                           float4x3::Identity(), &rendered));
            Register(map, *probes.back());
        }
        map.ProcessLargeCasters(m_camera);
        EXPECT_FLOAT_EQ(map.m_fFar, c.d);
        EXPECT_FLOAT_EQ(map.m_fFocusFar, c.d);
        EXPECT_EQ(map.fFar, map.m_fFar) << "the casters see the range they are measured against";
        EXPECT_EQ(map.GetFadeStart(), 0.05f);
        EXPECT_EQ(map.GetFadeEnd(), 96.0f);
        std::vector<CasterProbe*> expected;
        for (size_t i : c.rendered)
            expected.push_back(probes[i].get());
        EXPECT_EQ(rendered, expected);
        EXPECT_EQ(map.m_aFocusPoints.GetSize(), 8u * c.rendered.size());
        // Registration lasts for one pass: the caster list and the scratch corners are used up,
        // while the focus points stay for the fit that follows.
        EXPECT_TRUE(map.m_aLargeCasters.IsEmpty());
        EXPECT_TRUE(map.m_aCasterCorners.IsEmpty());
        EXPECT_EQ(probes[c.rendered[0]]->nLastVisibility, 0);
        EXPECT_EQ(probes[c.rendered[0]]->nLastLod, -1);
        EXPECT_TRUE(probes[c.rendered[0]]->bLastCollect);
    }
}

// The focus points box each caster in axes turned with it: the box holds
// every corner of the caster and stays about its size, however the caster
// is turned or scaled; an unturned caster gives its own corners.
TEST_F(ShadowMapTest, FocusPointsBoxTheCasterInTheShadowFrame)
{
    struct Case {
        float fAngle;
        float fScale;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.7f, 1.0f}, Case{0.7f, 3.0f}, Case{-1.2f, 0.25f}}) {
        SCOPED_TRACE(c.fAngle);
        SCOPED_TRACE(c.fScale);
        CShadowMap map(m_camera);
        float4x3 mxWorld = MakeYRotation({3, 0, -20}, c.fAngle);
        // Scales the three axis rows and leaves the translation row alone, so the caster changes
        // size in place about its own origin.
        for (int r = 0; r < 3; ++r)
            mxWorld.SetRow(r, mxWorld.Row(r) * c.fScale);
        CasterProbe probe(AABB({-2, 0, -1}, {2, 1, 1}), mxWorld);
        map.m_mxCameraView = m_camera.m_mxRelView;
        Register(map, probe);
        map.ProcessLargeCasters(m_camera);
        ASSERT_EQ(map.m_aFocusPoints.GetSize(), 8u);
        const ARRAY<float3>& f = map.m_aFocusPoints;
        // Corner k of the box takes the minimum on axis b when bit b is set.
        const float3 edges[3] = {f[1] - f[0], f[2] - f[0], f[4] - f[0]};
        // The box measures 4 by 1 by 2, so half its diagonal is 0.5 * sqrt(21), about 2.29 at
        // scale 1 and 6.87 at scale 3.
        const float fHalfDiagonal = 0.5f * Length(float3(4, 1, 2)) * c.fScale;
        float3 vcCentre = TransformPoint({0, 0.5f, 0}, mxWorld * m_camera.m_mxRelView);
        vcCentre.z = -vcCentre.z;
        for (int i = 0; i < 8; ++i) {
            const float3 local{(i & 1) ? -2.0f : 2.0f, (i & 2) ? 0.0f : 1.0f, (i & 4) ? -1.0f : 1.0f};
            float3 corner = TransformPoint(local, mxWorld * m_camera.m_mxRelView);
            corner.z = -corner.z;
            for (const float3& e : edges) {
                // Position along the edge as a fraction: 0 at f[0] and 1 at the opposite face. A
                // corner with all three fractions between 0 and 1 lies inside the turned box.
                const float t = Dot(corner - f[0], e) / LengthSq(e);
                EXPECT_GT(t, -1e-4f) << "corner " << i;
                EXPECT_LT(t, 1.0f + 1e-4f) << "corner " << i;
            }
            // Along whichever axis it is measured, the caster reaches at most half its diagonal
            // from its centre. A tight box therefore has half extents no greater than that, and
            // its own corners lie at most sqrt(3) times as far away: about 3.97 for a half
            // diagonal of 2.29. A box that grew with the turn would break this bound.
            EXPECT_LE(Length(f[uint32_t(i)] - vcCentre), fHalfDiagonal * std::sqrt(3.0f) + 1e-3f);
            if (c.fAngle == 0.0f)
                EXPECT_LT(Length(f[uint32_t(i)] - corner), 1e-4f) << "corner " << i;
        }
    }
}

TEST_F(ShadowMapTest, TheSunNeverStandsLowerThanItsClamp)
{
    SunEnvironment environment;
    struct Case {
        const char* name;
        float3 sun;
        float3 expected;
    };
    // The y component is held to at most -0.3 before normalizing. The low sun's -0.1 becomes -0.3,
    // giving about (0.707, -0.707, 0); a zero vector becomes (0, -0.3, 0) and so points straight
    // down. A NaN component ends as the zero vector, not as a NaN that would spread into the
    // matrices.
    const std::vector<Case> cases = {
        {"straight down", {0, -1, 0}, {0, -1, 0}},
        {"low sun", {0.3f, -0.1f, 0}, Normalize(float3(0.3f, -0.3f, 0))},
        {"upward sun", {0.2f, 0.5f, 0.1f}, Normalize(float3(0.2f, -0.3f, 0.1f))},
        {"no sun", {0, 0, 0}, {0, -1, 0}},
        {"not a number", {std::nanf(""), -1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.vcSun = c.sun;
        CurrentFrame().pEnvironment = &environment;
        CShadowMap map(m_camera);
        map.BuildProjection();
        ExpectNearVec(map.m_vcLightDir, c.expected);
    }
    // The frame values are global and the environment is a local of this test, so the pointer must
    // be cleared before it goes out of scope. The check that follows needs it null as well.
    CurrentFrame().pEnvironment = nullptr;
    CShadowMap map(m_camera);
    // A direction other than a new map's default, so the result shows that BuildProjection writes
    // the overhead sun and does not merely leave it there.
    map.m_vcLightDir = {1, 0, 0};
    map.BuildProjection();
    EXPECT_EQ(map.m_vcLightDir, float3(0, -1, 0)) << "without an environment the sun stands overhead";
}

// The generation transform moves a point's texture coordinates by one texel.
TEST_F(ShadowMapTest, GenerationShiftsByOneTexel)
{
    for (uint32_t nSize : {1024u, 2048u}) {
        for (const float4x4& projection : {float4x4::Identity(), PerspectiveLH(3, 2, 1, 50)}) {
            CShadowMap map(m_camera);
            map.m_nSize = nSize;
            map.m_mxLightViewProj = projection;
            map.BuildProjection();
            // With no focus points BuildProjection keeps the projection it was given and derives
            // the two other transforms from it. If it were refitted, the comparisons below would
            // measure something else, so the test stops here.
            ASSERT_EQ(map.m_mxLightViewProj, projection);
            for (const float3& p : {float3(0.2f, 0.3f, 4.0f), float3(-0.5f, 0.1f, 10.0f)}) {
                const float4 plain = Project(p, map.m_mxShadowMapTransform);
                // The generation transform goes first and yields clip space, then the map
                // transform takes that to texture space. The two points have different depths, so
                // under the perspective matrix an offset not scaled by w would miss one texel for
                // them.
                const float4 shifted = Transform(Project(p, map.m_mxGenerationTransform), map.m_mxShadowMapTransform);
                // One texel is about 0.00098 for 1024 and 0.00049 for 2048; the tolerance is some
                // two hundredths of the smaller one.
                EXPECT_NEAR(shifted.x / shifted.w - plain.x / plain.w, 1.0f / float(nSize), 1e-5f);
                EXPECT_NEAR(shifted.y / shifted.w - plain.y / plain.w, 1.0f / float(nSize), 1e-5f);
                EXPECT_NEAR(shifted.z / shifted.w, plain.z / plain.w, 1e-5f);
            }
        }
    }
}

TEST(ShadowRectangle, SmallestRectangleAmongTheTurns)
{
    const float fCos30 = std::cos(std::numbers::pi_v<float> / 6), fSin30 = 0.5f;
    // Turns a point by 30 degrees about the origin and then moves it by (3, -2), so the centre is
    // tested away from zero.
    auto turned = [&](float x, float y) { return float3(x * fCos30 - y * fSin30 + 3, x * fSin30 + y * fCos30 - 2, 0); };
    struct Case {
        const char* name;
        std::vector<float3> points;
        float fAngleDegrees;
        float2 half;
    };
    // The angle is the turn that brings the points in line with the axes. A square standing at 30
    // degrees needs 60 more to reach 90, where its sides are parallel to the axes again. The last
    // row would fail if the search for the extents started from a fixed bound such as -1000: its
    // widths 4 and 2 must give half extents 2 and 1.
    const std::vector<Case> cases = {
        {"axis-aligned square keeps the first turn", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, 0.0f, {1, 1}},
        {"square turned by 30 degrees", {turned(-1, -1), turned(1, -1), turned(1, 1), turned(-1, 1)}, 60.0f, {1, 1}},
        {"far below -1000", {{-3000, -2500, 0}, {-2996, -2500, 0}, {-2996, -2498, 0}, {-3000, -2498, 0}}, 0.0f, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MinAreaRectangle rect = FindMinAreaRectangle(c.points.data(), uint32_t(c.points.size()));
        const float a = c.fAngleDegrees * std::numbers::pi_v<float> / 180.0f;
        EXPECT_NEAR(rect.afRotation[0], std::cos(a), 1e-5f);
        EXPECT_NEAR(rect.afRotation[1], std::sin(a), 1e-5f);
        EXPECT_NEAR(rect.afRotation[2], -std::sin(a), 1e-5f);
        EXPECT_NEAR(rect.afRotation[3], std::cos(a), 1e-5f);
        EXPECT_NEAR(rect.vcHalfExtents.x, c.half.x, 1e-3f);
        EXPECT_NEAR(rect.vcHalfExtents.y, c.half.y, 1e-3f);
        // The centre, turned back, is the centre of the points.
        float3 mean;
        for (const float3& p : c.points)
            mean += p * (1.0f / float(c.points.size()));
        // The centre is given in the turned frame. For the 30 degree square (3, -2) turned by 60
        // degrees is about (3.23, 1.60), and these two products take it back to (3, -2).
        const float2 back{rect.vcCentre.x * rect.afRotation[0] + rect.vcCentre.y * rect.afRotation[1],
                          rect.vcCentre.x * rect.afRotation[2] + rect.vcCentre.y * rect.afRotation[3]};
        EXPECT_NEAR(back.x, mean.x, 1e-2f);
        EXPECT_NEAR(back.y, mean.y, 1e-2f);
    }
    // No points, and a null pointer with them, give a rectangle of no size and no turn.
    const MinAreaRectangle none = FindMinAreaRectangle(nullptr, 0);
    EXPECT_EQ(none.vcHalfExtents.x, 0.0f);
    EXPECT_EQ(none.afRotation[0], 1.0f);

    ARRAY<float3> points;
    EXPECT_EQ(ComputeArrayBounds(points), AABB::Empty());
    points.Add({30000, -1, 2});
    points.Add({25000, -4, 1});
    EXPECT_EQ(ComputeArrayBounds(points), AABB({25000, -4, 1}, {30000, -1, 2})) << "beyond the empty box's corners";
}

TEST(ShadowRectangle, PerspectiveDistanceFromTheFocusAndRange)
{
    // The expected values come from sqrt(1 * 100) + 1 taken twice, which is 22, plus 0.1. The next
    // call halves both of the last two arguments and gets the same distance, so their ratio is
    // what counts. In the third, 6 is sqrt(4 * 9) and 10 is sqrt(1 * 100).
    EXPECT_NEAR(PerspectiveFitDistance(1, 100, 1, 100, 1.0f, 2.0f), 22.1f, 1e-4f);
    EXPECT_NEAR(PerspectiveFitDistance(1, 100, 1, 100, 0.5f, 1.0f), 22.1f, 1e-4f);
    EXPECT_NEAR(PerspectiveFitDistance(4, 9, 1, 100, 1.0f, 1.0f), (6 + 4 + 10 + 1) / 2.0f + 0.1f, 1e-4f);
    // A zero fifth argument would make a plain division infinite; the distance has to stay finite
    // because it goes into a matrix.
    EXPECT_TRUE(std::isfinite(PerspectiveFitDistance(1, 100, 1, 100, 0.0f, 2.0f)));
}

// A light almost along the view axis leaves the perspective fit nothing to
// spread: it fits orthographically.
TEST_F(ShadowMapTest, LightAlongTheViewTakesTheOrthographicFit)
{
    const std::vector<float3> focus = {{-3, -1, 10}, {2, -1, 12}, {2, 2, 30}, {-3, 1, 25}};
    for (const float fCos : {0.9995f, -0.9992f, 0.999f}) {
        SCOPED_TRACE(fCos);
        // Identity view: the shadow frame is world with z negated.
        const float fSin = std::sqrt(1 - fCos * fCos);
        // m_vcLightDir points away from the light, hence the outer minus, and z is negated once
        // more for the shadow frame. There the direction to the light is (fSin, 0, fCos), so fCos
        // is its share along the view axis. The cases cover both signs and a value of 0.999.
        const float3 vcLight = -float3(fSin, 0.0f, -fCos);
        CShadowMap perspective(m_camera), orthographic(m_camera);
        for (CShadowMap* p : {&perspective, &orthographic}) {
            p->m_vcLightDir = vcLight;
            SetFocus(*p, focus);
        }
        // The fits are called directly because BuildProjection would replace the light direction
        // with the overhead sun when there is no environment.
        perspective.FitPerspective();
        orthographic.FitOrthographic();
        EXPECT_EQ(perspective.m_mxLightViewProj, orthographic.m_mxLightViewProj);
        // Guards the equality above, which would also hold if both fits had left their maps at the
        // identity.
        EXPECT_NE(perspective.m_mxLightViewProj, float4x4::Identity());
        EXPECT_EQ(perspective.m_fFocusNear, 1e37f) << "the depth range is the perspective fit's";
    }
}

// Nearly vertical in the shadow frame, the orthographic fit turns about z:
// its x axis stays across the view's depth.
TEST_F(ShadowMapTest, OrthographicUpFollowsHowSteepTheLightIs)
{
    const std::vector<float3> focus = {{-3, -1, 10}, {2, -1, 12}, {2, 2, 30}, {-3, 1, 25}};
    struct Case {
        float fLvY;
        int nZeroRow;  // the world axis the map's x ignores
    };
    for (const Case& c : {Case{0.995f, 2}, Case{0.98f, 1}}) {
        SCOPED_TRACE(c.fLvY);
        // The sideways part must not be zero: it is what gives the map's x a share of the second
        // axis. With a light in the plane x = 0 both tested entries would vanish and the two cases
        // could not be told apart.
        const float fLvX = 0.06f;
        const float3 vcToLight{fLvX, c.fLvY, std::sqrt(1 - fLvX * fLvX - c.fLvY * c.fLvY)};
        CShadowMap map(m_camera);
        map.m_vcLightDir = -float3(vcToLight.x, vcToLight.y, -vcToLight.z);
        SetFocus(map, focus);
        map.FitOrthographic();
        EXPECT_NEAR(map.m_mxLightViewProj.m[c.nZeroRow][0], 0.0f, 1e-6f);
        // Rows 1 and 2 are the y and z axes, so 3 minus one of them is the other. The steep light
        // at 0.995 leaves out z and uses y; at 0.98 it is the reverse.
        EXPECT_GT(std::fabs(map.m_mxLightViewProj.m[3 - c.nZeroRow][0]), 1e-3f);
    }
}

TEST_F(ShadowMapTest, FocusBeyondTheRangeCastsNoShadow)
{
    CShadowMap map(m_camera);
    // A projection that is not the identity, so the last check tells one left untouched from one
    // reset.
    const float4x4 kept = PerspectiveLH(1, 1, 1, 2);
    map.m_mxLightViewProj = kept;
    SetFocus(map, {{-3, -1, 150}, {2, -1, 160}, {2, 2, 200}});
    map.FitPerspective();
    EXPECT_TRUE(map.m_aCasterBoxes.IsEmpty()) << "receivers draw with their default technique";
    EXPECT_EQ(map.m_mxLightViewProj, kept);
}

// A caster lying flat across the light has no depth: seen level, neither
// fit can place it, and no matrix takes a NaN or an infinity from the
// attempt; seen from above, the fits stay finite.
TEST_F(ShadowMapTest, FlatCasterUnderAVerticalSunLeavesEveryMatrixFinite)
{
    struct Case {
        const char* name;
        float3 eye, target;
        bool bDropped;
    };
    // The sheet lies at y = -2 in both cases. Seen level, the box around its points has no height.
    // From above, the camera looks down by about 34 degrees, so the sheet's 10 units of length
    // spread over about 5.5 in the view's y and the box gains a thickness.
    const std::vector<Case> cases = {
        {"seen level", {0, 0, 0}, {0, 0, -1}, true},
        {"seen from above", {0, 20, 20}, {0, 0, -10}, false},
    };
    for (const Case& c : cases) {
        m_camera.SetLookAt(c.eye, c.target, {0, 1, 0});
        m_camera.SetOrigin({0, 0, 0});
        // Taken after the camera is placed, since the view differs from case to case and the focus
        // points must be in the frame of the current one.
        const float4x3 mxShadowFrame = ShadowFrameOf(m_camera.m_mxRelView);
        std::vector<float3> flat;
        for (const float3& p : {float3(-5, -2, -15), float3(5, -2, -15), float3(5, -2, -5), float3(-5, -2, -5)})
            flat.push_back(TransformPoint(p, mxShadowFrame));
        for (uint32_t dwMode : {CShadowMap::kPerspectiveFit, CShadowMap::kOrthographicFit}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(dwMode == CShadowMap::kOrthographicFit ? "orthographic" : "perspective");
            CShadowMap map(m_camera);
            map.SetMode(dwMode);
            map.m_nSize = 1024;
            map.m_mxCameraView = m_camera.m_mxRelView;
            SetFocus(map, flat);
            map.BuildProjection();
            EXPECT_EQ(map.m_aCasterBoxes.IsEmpty(), c.bDropped);
            if (c.bDropped)
                EXPECT_EQ(map.m_mxLightViewProj, float4x4::Identity());
            EXPECT_TRUE(IsFinite(map.m_mxLightViewProj));
            // The two derived transforms are checked in the dropped case too, because
            // BuildProjection computes them from whatever projection is in place.
            EXPECT_TRUE(IsFinite(map.m_mxShadowMapTransform));
            EXPECT_TRUE(IsFinite(map.m_mxGenerationTransform));
        }
    }
}

// Whatever the view and the sun, every focus point lands inside the map.
TEST_F(ShadowMapTest, EveryFittedFocusPointLandsInsideTheMap)
{
    // The fixed seed makes a failing scene come back on the next run, and the i in the messages
    // names it.
    std::mt19937 random(41);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vector = [&](float fScale) { return float3(unit(random), unit(random), unit(random)) * fScale; };
    for (int i = 0; i < 300; ++i) {
        const float3 vcEye = vector(50.0f);
        const float3 vcTarget = vcEye + Normalize(vector(1.0f) + float3(0, -0.3f, 0)) * 20.0f;
        m_camera.SetLookAt(vcEye, vcTarget, {0, 1, 0});
        m_camera.SetOrigin({0, 0, 0});
        float3 vcSun = vector(1.0f);
        // The fits are called without BuildProjection, so the test applies the same limit on the
        // sun's height itself.
        vcSun.y = std::min(vcSun.y, -0.3f);
        std::vector<float3> world, shadow;
        for (int j = 0; j < 12; ++j) {
            // A point lies at most 10 * sqrt(3), about 17.3, from a target 20 units ahead. Depths
            // therefore run from about 2.7 to 37.3: in front of the camera and well within the
            // range of 1000 set below.
            world.push_back(vcTarget + vector(10.0f));
            shadow.push_back(TransformPoint(world.back(), ShadowFrameOf(m_camera.m_mxRelView)));
        }
        // Fit 0 is the perspective fit with the rectangle search, 1 the same without it, and 2 the
        // orthographic fit.
        for (int nFit = 0; nFit < 3; ++nFit) {
            CShadowMap map(m_camera);
            map.m_mxCameraView = m_camera.m_mxRelView;
            map.m_vcLightDir = Normalize(vcSun);
            map.m_fFar = 1000.0f;
            map.m_bFitRectangle = nFit == 0;
            SetFocus(map, shadow);
            if (nFit == 2)
                map.FitOrthographic();
            else
                map.FitPerspective();
            ASSERT_FALSE(map.m_aCasterBoxes.IsEmpty()) << i << " " << nFit;
            for (const float3& p : world) {
                // The focus was given in the shadow frame but the world points are projected here,
                // so this also proves that the fitted matrix contains the step from world to
                // shadow frame.
                const float4 c = Project(p, map.m_mxLightViewProj);
                // Checked before dividing: a point behind the light's projection has a negative w
                // and could still divide into the valid range.
                ASSERT_GT(c.w, 0.0f) << i << " " << nFit;
                EXPECT_LE(std::fabs(c.x / c.w), 1.001f) << i << " " << nFit;
                EXPECT_LE(std::fabs(c.y / c.w), 1.001f) << i << " " << nFit;
                EXPECT_GE(c.z / c.w, -0.001f) << i << " " << nFit;
                EXPECT_LE(c.z / c.w, 1.001f) << i << " " << nFit;
            }
        }
    }
}
