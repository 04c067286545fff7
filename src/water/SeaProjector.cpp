/*
 * Fits the sea grid to what one camera pass can see, and maps points between that grid and the sea
 * plane. UpdateSeaProjector cuts the view box with horizontal planes around sea level, has
 * FitSeaTrapezoid turn the crossings into four corners, adjusts those corners, and derives the
 * matrices and row maps from them. The result lives in one shared SEA_PROJECTOR, so the mapping
 * functions answer for the last build. After a change to the corners or fHorizon,
 * BuildSeaProjector has to run again before the maps agree.
 */
#include "water/SeaProjector.h"

#include "config/ICamera.h"
#include "water/SeaGridValues.h"
#include "water/SeaMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace seaprojector {

SEA_PROJECTOR g_projector;

constexpr float kMaxHorizon = 0.99999899f;
constexpr float kMaxMargin = 5.0f;
constexpr float kFarSpread = 0.02f;
constexpr float kNearSpread = 0.03f;

float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

// A w whose magnitude is at most 1e-20 keeps its sign at that magnitude.
float GuardW(float w)
{
    if (std::fabs(w) > 1e-20f)
        return w;
    return w < 0.0f ? -1e-20f : 1e-20f;
}

float2 Divide(const float3& h)
{
    const float r = 1.0f / GuardW(h.z);
    return {h.x * r, h.y * r};
}

} // namespace seaprojector

SEA_PROJECTOR& SeaProjector() { return seaprojector::g_projector; }

// The side axis is the forward axis turned a quarter: a look of (3, 4) gives F = (0.6, 0.8) and S
// = (-0.8, 0.6). FitSeaTrapezoid reads both, so this has to run before the fit.
void ComputeSeaRotation(float fx, float fz)
{
    const float f = SafeReciprocal(std::sqrt(fx * fx + fz * fz));
    SEA_PROJECTOR& p = SeaProjector();
    p.vcForward[0] = {fx * f, fz * f};
    p.vcForward[1] = {-fz * f, fx * f};
}

void CollectSlabPoints(const float4x4& mxInverseViewProjection, float level, float2* pPoints, uint32_t& count)
{
    std::array<float3, 8> box;
    // Bits 0, 1 and 2 of the index pick x, y and depth, so corner 5 is (1, -1, 1). The edge table
    // relies on this numbering.
    for (uint32_t i = 0; i < 8; ++i) {
        const float4 clip((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f, 1.0f);
        const float4 h = Transform(clip, mxInverseViewProjection);
        const float r = 1.0f / seaprojector::GuardW(h.w);
        box[i] = {h.x * r, h.y * r, h.z * r};
    }
    // Near to far, then round the near face, then round the far face.
    static constexpr uint8_t kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 3},
                                              {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}};
    for (const auto& edge : kEdges) {
        const float3& a = box[edge[0]];
        const float3& b = box[edge[1]];
        const float da = a.y + level;
        const float db = b.y + level;
        // The strict test skips an edge that merely touches the plane or lies in it, which also
        // keeps the divisor of t above zero. Heights of 3 and -1 over the plane give t = 0.75.
        if (!(da * db < 0.0f) || count >= kMaxSlabPoints)
            continue;
        const float t = std::fabs(da) / (std::fabs(da) + std::fabs(db));
        const float3 p = a * (1.0f - t) + b * t;
        pPoints[count++] = {p.x, p.z};
    }
}

float3x3 SquareToQuad(const float2& c0, const float2& c1, const float2& c2, const float2& c3)
{
    // Corners in the unit square's order: (0, 0), (1, 0), (1, 1), (0, 1).
    const float2 q0 = c1, q1 = c2, q2 = c3, q3 = c0;
    // Both sums are zero for a parallelogram; g and h then vanish and the map is affine, with w =
    // 1 everywhere.
    const float sx = q0.x - q1.x + q2.x - q3.x;
    const float sy = q0.y - q1.y + q2.y - q3.y;
    const float2 d1 = q1 - q2;
    const float2 d2 = q3 - q2;
    const float den = seaprojector::Cross(d1, d2);
    // A collapsed quadrilateral keeps its tiny denominator rather than an
    // enormous reciprocal.
    const float inv = std::fabs(den) < 1e-6f ? den : 1.0f / den;
    const float g = (sx * d2.y - d2.x * sy) * inv;
    const float h = (d1.x * sy - sx * d1.y) * inv;
    float3x3 m;
    m.m[0][0] = q1.x - q0.x + g * q1.x;
    m.m[1][0] = q3.x - q0.x + h * q3.x;
    m.m[2][0] = q0.x;
    m.m[0][1] = q1.y - q0.y + g * q1.y;
    m.m[1][1] = q3.y - q0.y + h * q3.y;
    m.m[2][1] = q0.y;
    m.m[0][2] = g;
    m.m[1][2] = h;
    m.m[2][2] = 1.0f;
    return m;
}

void BuildSeaProjector()
{
    SEA_PROJECTOR& p = SeaProjector();
    const float2* c = p.vcCorners;
    p.mxProj = SquareToQuad(c[0], c[1], c[2], c[3]);
    p.mxInvProj = InverseTimes(p.mxProj, float3x3::Identity());
    const float k = p.fHorizon;
    // These values send row 0 to 0, row 1 to 1 and the middle row to k. With k = 0.25, a is 1/3
    // and b is -2/3, so v = 0.5 gives (1/6) / (2/3) = 0.25: half the rows fall in the quarter of
    // v' next to the near edge. At k = 0.5, b is zero and the spacing is even.
    const float a = k / (1.0f - k);
    const float b = (2.0f * k - 1.0f) / (1.0f - k);
    const float r = SafeReciprocal(a);
    p.vcHorizonProj = {a, b, 0.0f, 1.0f};
    // Solving the row map for v gives v' / (a - b v'); both parts are scaled by r here.
    p.vcInvHorizonProj = {r, -b * r, 0.0f, a * r};
    p.fMinSeaDistance = Length((c[1] + c[2]) * 0.5f);
    p.vcSideDir = Normalize(c[3] - c[2]);
}

float SeaRowToQuad(float v)
{
    const float4& m = SeaProjector().vcHorizonProj;
    return (m.x * v + m.z) / seaprojector::GuardW(m.y * v + m.w);
}

float SeaQuadToRow(float vq)
{
    const float4& m = SeaProjector().vcInvHorizonProj;
    return (m.x * vq + m.z) / seaprojector::GuardW(m.y * vq + m.w);
}

float2 SeaGridToPlane(float u, float v)
{
    return seaprojector::Divide(Transform(float3(u, SeaRowToQuad(v), 1.0f), SeaProjector().mxProj));
}

float2 SeaPlaneToQuad(const float2& p)
{
    return seaprojector::Divide(Transform(float3(p.x, p.y, 1.0f), SeaProjector().mxInvProj));
}

namespace seaprojector {

// Corrections after the fit, in the order they apply.
void WidenNearEdge(SEA_PROJECTOR& p, float h)
{
    float2* c = p.vcCorners;
    const float s = 5.0f * h;
    const float len2 = LengthSq(c[2] - c[1]);
    // With h at zero this returns at once, even for a collapsed edge. With h = 2, an edge of
    // length 4 becomes 10 long, each corner 5 from the midpoint.
    if (!(len2 < s * s))
        return;
    if (len2 < 1e-6f) {
        const float2 at = c[1];
        const float2 dir = Normalize(c[3] - c[0]);
        c[1] = at - dir;
        c[2] = at + dir;
        return;
    }
    const float2 mid = (c[1] + c[2]) * 0.5f;
    const float2 half = Normalize(c[2] - c[1]) * (s * 0.5f);
    c[1] = mid - half;
    c[2] = mid + half;
}

void PullBackLowCamera(SEA_PROJECTOR& p, const float3& eye, float h)
{
    if (!(eye.y < 2.0f * h))
        return;
    const float2 f = p.vcForward[0];
    const float2 e(eye.x, eye.z);
    // The near corner farther ahead of the eye sets the shift for both, which preserves the edge's
    // length and direction. Corners 3 and 5 ahead both move back 5, ending 2 behind the eye and
    // level with it.
    const float o = std::max(Dot(f, p.vcCorners[1] - e), Dot(f, p.vcCorners[2] - e));
    if (o > 0.0f) {
        p.vcCorners[1] -= f * o;
        p.vcCorners[2] -= f * o;
    }
}

void AddDisplacementMargin(SEA_PROJECTOR& p)
{
    const float m = std::min(CurrentSeaHeightDisplacement(), kMaxMargin);
    const float2 f = p.vcForward[0];
    const float2 d = p.vcSideDir;
    p.vcCorners[1] += (-d - f) * m;
    p.vcCorners[2] += (d - f) * m;
    p.vcCorners[3] += (d + f) * m;
    p.vcCorners[0] += (f - d) * m;
}

void SpreadEdge(float2& from, float2& to, float factor)
{
    const float2 e = Normalize(to - from);
    // The shift grows with the corner's distance from the plane origin: at factor 0.02, a corner
    // 100 away moves 2 along the edge's line.
    from -= e * (Length(from) * factor);
    to += e * (Length(to) * factor);
}

// The eye in the frame of the view-projection pair: the point the clip-space
// direction (0, 0, 1, 0) comes from. A projection without one (parallel)
// takes the camera's own eye.
float3 RelativeEye(const ICamera& camera, const float4x4& mxInv)
{
    const float4 e = Transform(float4(0.0f, 0.0f, 1.0f, 0.0f), mxInv);
    if (std::fabs(e.w) <= 1e-20f || !std::isfinite(e.w))
        return camera.GetEyePosition();
    const float3 eye(e.x / e.w, e.y / e.w, e.z / e.w);
    return IsValidFloat3(eye) ? eye : camera.GetEyePosition();
}

// The near distance of the camera's perspective projection (view depth
// -near to 0); 0 without one.
float NearDistance(const ICamera& camera)
{
    float4x4 proj;
    if (!camera.GetProjection(proj) || proj.m[2][2] == 0.0f)
        return 0.0f;
    // Clip z is view z times m[2][2] plus m[3][2], so it reaches zero at view z = -n.
    const float n = proj.m[3][2] / proj.m[2][2];
    return std::isfinite(n) ? std::fabs(n) : 0.0f;
}

} // namespace seaprojector

float CameraNearDistance(const ICamera& camera) { return seaprojector::NearDistance(camera); }

void WidenSeaNearEdge(float h) { seaprojector::WidenNearEdge(SeaProjector(), h); }

bool UpdateSeaProjector(const ICamera& camera, float h, float fMinAspect)
{
    SEA_PROJECTOR& p = SeaProjector();
    const float3 forward = Normalize(camera.GetLookVector());
    ComputeSeaRotation(forward.x, forward.z);
    float4x4 mxInv;
    if (!camera.GetInverseViewProjection(mxInv))
        return false;
    const float3 eye = seaprojector::RelativeEye(camera, mxInv);
    p.vcEye = {eye.x, eye.z};

    std::array<float2, kMaxSlabPoints> points;
    uint32_t count = 0;
    const float fy = std::clamp(forward.y, -1.0f, 1.0f);
    const float yNear = Sign(fy) * std::sqrt(1.0f - fy * fy) * seaprojector::NearDistance(camera) + eye.y;
    CollectSlabPoints(mxInv, h, points.data(), count);
    CollectSlabPoints(mxInv, -h, points.data(), count);
    if (h > std::fabs(yNear))
        CollectSlabPoints(mxInv, yNear, points.data(), count);
    // Failing here leaves the matrices and row maps of the last build in place, although the
    // rotation and eye already belong to the new camera.
    if (count <= 2 || !FitSeaTrapezoid(p.vcEye, points.data(), count))
        return false;

    WidenSeaNearEdge(h);
    seaprojector::PullBackLowCamera(p, eye, h);
    seaprojector::AddDisplacementMargin(p);
    seaprojector::SpreadEdge(p.vcCorners[0], p.vcCorners[3], seaprojector::kFarSpread);
    seaprojector::SpreadEdge(p.vcCorners[1], p.vcCorners[2], seaprojector::kNearSpread);
    // With fMinAspect at 0.5, a level view gives 0.25 and a look straight down 0.5. The floor
    // keeps a above zero for the inverse row map, and the cap keeps 1 - k above zero when
    // fMinAspect is large.
    p.fHorizon = std::min(0.5f * std::max(1e-6f, std::max(-fy, fMinAspect)), seaprojector::kMaxHorizon);
    BuildSeaProjector();
    return true;
}
