// How a shadow map fits its light projection to the frame's focus points:
// an orthographic fit, and a light-space perspective fit that spends more
// texels near the camera. Both leave the previous projection in place when
// there is nothing sound to fit.
#include "view/CShadowMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRectangleStep = 0.043633230f;  // 2.5 degrees
constexpr uint32_t kRectangleTurns = 37;        // 0 to 90 degrees
constexpr float kLightAlongView = 0.999f;
constexpr float kLightVertical = 0.99f;
constexpr float kSmallestExtent = 1e-6f;

// The camera's view with its third column negated: world points into the
// shadow frame.
float4x3 ShadowFrame(const float4x3& mxView)
{
    float4x3 m = mxView;
    for (auto& row : m.m)
        row[2] = -row[2];
    return m;
}

float4x4 Translation(const float3& t)
{
    float4x4 m = float4x4::Identity();
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

// The light's axis becomes the depth: (x, y, z, w) -> (x, z - w/2, 5w/2 - y, w),
// then into a box of width 2, height 1 and depths 0.5 to 3.5.
float4x4 LightAxisToDepth()
{
    float4x4 k;
    k.m[0][0] = 1.0f;
    k.m[1][2] = -1.0f;
    k.m[2][1] = 1.0f;
    k.m[3][1] = -0.5f;
    k.m[3][2] = 2.5f;
    k.m[3][3] = 1.0f;
    return k * OrthoLH(2.0f, 1.0f, 0.5f, 3.5f);
}

// Turns (x, y) by the rectangle's angle, moves its centre to the origin and
// scales its half extents to 1; z and w stay.
float4x4 RectangleFit(const MinAreaRectangle& rect)
{
    const float c = rect.afRotation[0], s = rect.afRotation[1];
    const float rx = SafeReciprocal(rect.vcHalfExtents.x);
    const float ry = SafeReciprocal(rect.vcHalfExtents.y);
    float4x4 f;
    f.m[0][0] = c * rx;
    f.m[1][0] = -s * rx;
    f.m[3][0] = -rect.vcCentre.x * rx;
    f.m[0][1] = s * ry;
    f.m[1][1] = c * ry;
    f.m[3][1] = -rect.vcCentre.y * ry;
    f.m[2][2] = 1.0f;
    f.m[3][3] = 1.0f;
    return f;
}

} // namespace

AABB ComputeArrayBounds(const ARRAY<float3>& aPoints)
{
    if (aPoints.IsEmpty())
        return AABB::Empty();
    AABB box(aPoints[0], aPoints[0]);
    for (const float3& p : aPoints)
        box.AddPoint(p);
    return box;
}

float PerspectiveFitDistance(float fFocusNear, float fFocusFar, float fNear, float fFar, float fSinGamma,
                             float fLispFactor)
{
    const float fSum = std::sqrt(std::max(0.0f, fFocusNear * fFocusFar)) + fFocusNear +
                       std::sqrt(std::max(0.0f, fNear * fFar)) + fNear;
    return fSum * SafeReciprocal(2.0f * fSinGamma) * fLispFactor + 0.1f;
}

MinAreaRectangle FindMinAreaRectangle(const float3* pPoints, uint32_t nCount)
{
    MinAreaRectangle best;
    float fBestArea = 1e32f;
    for (uint32_t i = 0; i < kRectangleTurns; ++i) {
        const float a = float(i) * kRectangleStep;
        const float c = std::cos(a), s = std::sin(a);
        float2 vcMin{1e32f, 1e32f};
        float2 vcMax{-1e32f, -1e32f};
        for (uint32_t j = 0; j < nCount; ++j) {
            const float x = pPoints[j].x * c - pPoints[j].y * s;
            const float y = pPoints[j].x * s + pPoints[j].y * c;
            vcMin = float2(std::min(vcMin.x, x), std::min(vcMin.y, y));
            vcMax = float2(std::max(vcMax.x, x), std::max(vcMax.y, y));
        }
        const float fArea = (vcMax.x - vcMin.x) * (vcMax.y - vcMin.y);
        if (!(fArea < fBestArea))
            continue;
        fBestArea = fArea;
        best.vcHalfExtents = (vcMax - vcMin) * 0.5f;
        best.vcCentre = vcMin + best.vcHalfExtents;
        best.afRotation[0] = c;
        best.afRotation[1] = s;
        best.afRotation[2] = -s;
        best.afRotation[3] = c;
    }
    return best;
}

void CShadowMap::FitOrthographic()
{
    if (m_aCasterBoxes.IsEmpty())
        return;
    const float4x3 mxShadowFrame = ShadowFrame(m_mxCameraView);
    const float3 vcToLight = TransformDirection(-m_vcLightDir, mxShadowFrame);
    const float3 vcUp = std::fabs(vcToLight.y) > kLightVertical ? float3{0.0f, 0.0f, 1.0f} : float3{0.0f, 1.0f, 0.0f};
    if (m_aFocusPoints.IsEmpty()) {  // casters that reported no corners
        DropShadowThisFrame();
        return;
    }
    const AABB focus = ComputeArrayBounds(m_aFocusPoints);
    const float3 c = focus.Center();
    const float r = 0.5f * Length(m_bbCasters.Size());
    // The eye stands behind the focus, seen from the sun.
    const float3 vcEye = c - vcToLight * r;
    const float4x3 mxLook = BuildLookAtMatrix(c, vcEye, vcUp);
    const AABB light = TransformAABB(focus, mxLook);
    const float3 vcExtent = light.Size();
    // A caster lying flat across the light has no depth to spread.
    if (!(std::min({vcExtent.x, vcExtent.y, vcExtent.z}) >= kSmallestExtent)) {
        DropShadowThisFrame();
        return;
    }
    m_mxLightViewProj = float4x4(mxShadowFrame * mxLook) *
                        OrthoOffCenterLH(light.m_vcMin.x, light.m_vcMax.x, light.m_vcMin.y, light.m_vcMax.y,
                                         light.m_vcMin.z, light.m_vcMax.z);
}

void CShadowMap::FitPerspective()
{
    if (m_aFocusPoints.IsEmpty())
        return;
    const float4x3 mxShadowFrame = ShadowFrame(m_mxCameraView);
    const float3 vcToLight = TransformDirection(-m_vcLightDir, mxShadowFrame);
    const float fCosGamma = vcToLight.z;
    if (std::fabs(fCosGamma) >= kLightAlongView) {
        FitOrthographic();
        return;
    }

    m_fFocusNear = 1e37f;
    m_fFocusFar = 0.0f;
    for (const float3& p : m_aFocusPoints) {
        m_fFocusNear = std::min(m_fFocusNear, p.z);
        m_fFocusFar = std::max(m_fFocusFar, p.z);
    }
    if (m_fFocusNear > m_fFar) {
        DropShadowThisFrame();
        return;
    }
    m_fFocusNear = std::max(m_fFocusNear, m_fNear);
    m_fFocusFar = std::min(m_fFocusFar, m_fFar);

    // The light's frame: Y towards the sun, Z across it as near the view
    // axis as the light allows.
    const float3 vcX = Normalize(float3{-vcToLight.y, vcToLight.x, 0.0f});
    const float3 vcY = vcToLight;
    const float3 vcZ = Normalize(Cross(vcToLight, vcX));
    for (float3& p : m_aFocusPoints)
        p = float3{Dot(vcX, p), Dot(vcY, p), Dot(vcZ, p)};
    const AABB focus = ComputeArrayBounds(m_aFocusPoints);

    const float fSinGamma = std::sqrt(std::max(0.0f, 1.0f - fCosGamma * fCosGamma));
    const float n = PerspectiveFitDistance(m_fFocusNear, m_fFocusFar, m_fNear, m_fFar, fSinGamma, m_fLispFactor);
    const float3 vcCentre{0.5f * (focus.m_vcMin.x + focus.m_vcMax.x), 0.5f * (focus.m_vcMin.y + focus.m_vcMax.y),
                          focus.m_vcMin.z - n};
    float fMaxX = 0.0f, fMaxY = 0.0f, fMaxZ = 0.0f;
    for (const float3& p : m_aFocusPoints) {
        const float3 d = p - vcCentre;
        const float r = SafeReciprocal(d.z);
        fMaxX = std::max(fMaxX, std::fabs(d.x * r));
        fMaxY = std::max(fMaxY, std::fabs(d.y * r));
        fMaxZ = std::max(fMaxZ, d.z);
    }
    if (fMaxX == 0.0f || fMaxY == 0.0f || fMaxZ == 0.0f || fMaxZ == n) {
        DropShadowThisFrame();
        return;
    }

    // The basis vectors as columns: p -> (X.p, Y.p, Z.p).
    const float4x4 mxBasis(float4x3(Transpose(float3x3(vcX, vcY, vcZ)), float3{}));
    // From the light's frame (where the focus points now are) to the map.
    float4x4 mxLight = Translation(-vcCentre) * PerspectiveLH(2.0f * fMaxX * n, 2.0f * fMaxY * n, n, fMaxZ) *
                       LightAxisToDepth();
    if (m_bFitRectangle) {
        m_aFitPoints.SetSize(m_aFocusPoints.GetSize());
        for (uint32_t i = 0; i < m_aFocusPoints.GetSize(); ++i) {
            const float3& p = m_aFocusPoints[i];
            const float4 q = Transform(float4(p, 1.0f), mxLight);
            m_aFitPoints[i] = float3(q.x, q.y, q.z) * SafeReciprocal(q.w);
        }
        mxLight = mxLight * RectangleFit(FindMinAreaRectangle(m_aFitPoints.GetData(), m_aFitPoints.GetSize()));
    }
    m_mxLightViewProj = float4x4(mxShadowFrame) * mxBasis * mxLight;
}
