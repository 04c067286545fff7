/*
 * Keeps a camera's matrices and frustum planes in step with its eye, target and projection, and
 * answers visibility, size and shake queries from them. Two sets exist: one in world coordinates
 * and one relative to m_vcOrigin. View changes run through RebuildView and projection changes
 * through SetProjection; both refresh the world set, then the relative set if there is one. The
 * visibility tests read only the planes, so points must be in the same frame as the planes tested.
 * Update handles policies, water state, post effects and velocity, while shake is started by
 * events and sampled through GetShakeOffset.
 */
#include "view/CCamera.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "view/CCameraDynamicObject.h"
#include "view/PolicyTracker.h"
#include "view/CameraIds.h"
#include "view/CameraPostEffects.h"
#include "view/CameraShadowMap.h"
#include "view/ViewMatrix.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kCameraLogSource = "3DENGINE\\Camera";

// Shake parameters of a camera made without the client's settings.
const GameSettings::ShakeConfig& DefaultShakeConfig() {
    // Cameras keep a pointer to this object, so it has to be static to outlive the call.
    static const GameSettings::ShakeConfig s_cameraDefaultShake;
    return s_cameraDefaultShake;
}

} // namespace

const char CCamera::TYPEID_CAMERA[] = "CCamera::TYPEID_CAMERA";

// A settings object passed in is kept by pointer, not copied, and must outlive the camera.
CCamera::CCamera(uint32_t dwId, const GameSettings::ShakeConfig* pShakeConfig)
    : m_dwId(dwId), m_pShakeConfig(pShakeConfig ? pShakeConfig : &DefaultShakeConfig()) {
    CameraIds::Enrol(*this);
    m_velocityFilter.SetSize(kVelocityWindow);
    m_pDynamicObject = std::make_unique<CCameraDynamicObject>();
    // Marked unset before the first SetProjection and SetLookAt, since both consult HasRelativeSet
    // to decide whether the relative matrices need rebuilding.
    m_vcOrigin = kUnsetOrigin;
    const float fAspect = g_pAPI3D && g_pAPI3D->m_fAspectRatio > 0.0f ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f;
    SetProjection(kDefaultFov, fAspect, kDefaultNear, kDefaultFar);
    SetLookAt({0.0f, 1.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    m_fUpdateOrder = m_fRenderOrder = 1.0f;
    m_pDynamicObject->SetTypeId(TYPEID_CAMERA);
    m_pDynamicObject->SetMesh(new CSceneObject());
    // Zero means no override: OnExplosionShake then takes the range from the shake settings.
    m_fShakeMaxDist = 0.0f;
    EnableShake();
    m_nearHistory.SetSize(kNearHistorySize, false);
    for (uint32_t i = 0; i < kNearHistorySize; ++i)
        m_nearHistory[i] = 0.1f;
    m_dwNearHistoryIndex = 0;
}

CCamera::~CCamera() {
    // Emitted first, while the policies, shadow map and dynamic object still exist for the
    // listeners.
    m_sigDestroyed.emit(this);
    CameraIds::Leave(*this);
    m_explosionConnection.disconnect();
    DisableDynamicGeometry();
    ClearPolicies();
    m_pShadow.reset();
    m_pPostEffects.reset();
    m_pDynamicObject.reset();
}

bool CCamera::IsUnsetOrigin(const float3& vcOrigin) {
    return vcOrigin.x == kUnsetOrigin.x && vcOrigin.y == kUnsetOrigin.y && vcOrigin.z == kUnsetOrigin.z;
}

bool CCamera::LogIfNotFinite(const char* pszWhat, const float3& a, const float3& b, const float3& c) {
    // True means the input was refused and the caller must return before storing it; a single NaN
    // in the eye would spread through the matrices into the frustum planes.
    if (IsValidFloat3(a) && IsValidFloat3(b) && IsValidFloat3(c))
        return false;
    Logger::Instance().Log(Logger::Warning, kCameraLogSource, __LINE__,
                           "%s: a non-finite vector was refused, the view is kept", pszWhat);
    return true;
}

// ---------------------------------------------------------------------------
// View and projection

void CCamera::SetProjection(float fFov, float fAspect, float fNear, float fFar) {
    m_fFov = fFov;
    m_fAspect = fAspect;
    m_fNear = fNear;
    m_fFar = fFar;
    // Cotangent of half the field of view, in radians; GetProjectedSize uses it as well.
    m_fProjScale = SafeReciprocal(std::tan(fFov * 0.5f));
    const float s = m_fProjScale;
    const float fDepth = SafeReciprocal(fNear - fFar);
    m_mxProj = float4x4();
    m_mxProj.m[0][0] = s * SafeReciprocal(fAspect);
    m_mxProj.m[1][1] = s;
    // Depth maps to 0 at the near plane and 1 at the far plane, looking down -z. With near 1 and
    // far 101 both depth terms are -1.01: z = -1 gives 1.01 - 1.01 = 0, and z = -101 gives 101
    // over w = 101, which is 1.
    m_mxProj.m[2][2] = fFar * fDepth;
    m_mxProj.m[2][3] = -1.0f;
    m_mxProj.m[3][2] = fNear * fFar * fDepth;
    RebuildViewProjection();
    if (HasRelativeSet())
        RebuildRelativeViewProjection();
}

void CCamera::SetLookAt(const float3& vcEye, const float3& vcTarget, const float3& vcUp) {
    if (LogIfNotFinite("SetLookAt", vcEye, vcTarget, vcUp))
        return;
    m_vcEye = vcEye;
    m_vcTarget = vcTarget;
    m_vcUp = vcUp;
    m_vcDirection = Normalize(vcTarget - vcEye);
    RebuildView();
}

void CCamera::setEye(const float3& vcEye) {
    if (LogIfNotFinite("setEye", vcEye, vcEye, vcEye))
        return;
    m_vcEye = vcEye;
    // Keeps the viewing direction, but the target now lies one direction length ahead, whatever
    // its distance was before.
    m_vcTarget = vcEye + m_vcDirection;
    RebuildView();
    if (CCameraPolicy* pTop = GetTopPolicy())
        pTop->SetEye(vcEye);
}

void CCamera::SetDirection(const float3& vcDirection) {
    if (LogIfNotFinite("SetDirection", vcDirection, vcDirection, vcDirection))
        return;
    m_vcDirection = vcDirection;
    m_vcTarget = m_vcEye + vcDirection;
    RebuildView();
}

void CCamera::RebuildView() {
    // The z axis points from the target back to the eye, so the camera looks along its own -z. The
    // up vector must not be parallel to it, or the cross product is zero and leaves no x axis.
    const float3 z = Normalize(m_vcEye - m_vcTarget);
    const float3 x = Normalize(Cross(m_vcUp, z));
    const float3 y = Cross(z, x);
    m_mxWorld = float4x3(x, y, z, m_vcEye);
    // The inverse of a rotation is its transpose, so the axes become columns and the translation
    // is the negated eye projected on each axis.
    m_mxView = float4x3(float3(x.x, y.x, z.x), float3(x.y, y.y, z.y), float3(x.z, y.z, z.z),
                        float3(-Dot(m_vcEye, x), -Dot(m_vcEye, y), -Dot(m_vcEye, z)));
    RebuildViewProjection();
    if (HasRelativeSet())
        SetOrigin(m_vcOrigin);
}

void CCamera::RebuildViewProjection() {
    m_mxViewProj = float4x4(m_mxView) * m_mxProj;
    m_mxInvViewProj = InverseCofactor(m_mxViewProj);
    BuildFrustum(false);
}

void CCamera::RebuildRelativeViewProjection() {
    m_mxRelViewProj = float4x4(m_mxRelView) * m_mxProj;
    m_mxRelInvViewProj = InverseCofactor(m_mxRelViewProj);
    BuildFrustum(true);
}

void CCamera::SetOrigin(const float3& vcOrigin) {
    m_vcOrigin = vcOrigin;
    // With the unset marker the relative matrices and planes keep their former contents.
    if (IsUnsetOrigin(vcOrigin))
        return;
    m_vcRelEye = m_vcEye - vcOrigin;
    m_vcRelTarget = m_vcTarget - vcOrigin;
    m_mxRelWorld = m_mxWorld;
    // Only translations differ between the two sets. An eye at x = 100005 with origin 100000
    // becomes 5, which leaves far more float precision for small details.
    m_mxRelWorld.SetTranslation(m_mxWorld.Translation() - vcOrigin);
    const float3 x = m_mxWorld.Row(0), y = m_mxWorld.Row(1), z = m_mxWorld.Row(2);
    m_mxRelView = m_mxView;
    m_mxRelView.SetTranslation({-Dot(m_vcRelEye, x), -Dot(m_vcRelEye, y), -Dot(m_vcRelEye, z)});
    RebuildRelativeViewProjection();
}

void CCamera::BuildPlanes(const float4x4& m, FrustumPlane* pPlanes) {
    const auto column = [&m](int j) { return float4(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
    const float4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    // With row vectors each clip coordinate is the point's product with one column, so -w <= x <=
    // w becomes c3 + c0 and c3 - c0. The near plane is c2 alone because depth starts at 0, not -w.
    // Inside is the positive side.
    const float4 planes[PlaneCount] = {c3 + c0, c3 - c0, c3 - c1, c3 + c1, c2, c3 - c2};
    for (int i = 0; i < PlaneCount; ++i) {
        // Scaling to a unit normal turns Distance into a real length, which the radius comparison
        // in TestSphere relies on.
        const float4 p = planes[i] * SafeReciprocal(Length(planes[i].xyz()));
        pPlanes[i] = FrustumPlane{p.x, p.y, p.z, p.w};
    }
}

void CCamera::BuildFrustum(bool bRelative) {
    if (bRelative)
        BuildPlanes(m_mxRelViewProj, m_relPlanes);
    else
        BuildPlanes(m_mxViewProj, m_planes);
}

// ---------------------------------------------------------------------------
// Tests and measures

int32_t CCamera::TestSphere(const FrustumPlane* pPlanes, const float3& vcCentre, float fRadius) {
    // Answers -1 for outside and 0 otherwise; unlike TestPoints it does not report full
    // containment.
    for (int i = 0; i < PlaneCount; ++i) {
        if (pPlanes[i].Distance(vcCentre) < -fRadius)
            return -1;
    }
    return 0;
}

int32_t CCamera::TestPoints(const FrustumPlane* pPlanes, const float3* pPoints, uint32_t nPoints) {
    bool bAllInside = true;
    for (int i = 0; i < PlaneCount; ++i) {
        uint32_t nBehind = 0;
        for (uint32_t k = 0; k < nPoints; ++k) {
            if (pPlanes[i].Distance(pPoints[k]) < 0.0f)
                ++nBehind;
        }
        // Rejects only when one plane has all the points behind it, so a shape outside near a
        // frustum corner can still get 0. An empty point set gives -1.
        if (nBehind == nPoints)
            return -1;
        if (nBehind != 0)
            bAllInside = false;
    }
    return bAllInside ? 1 : 0;
}

int32_t CCamera::TestBox(const FrustumPlane* pPlanes, const AABB& box, const float4x3& mxTransform) {
    float3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes max x, min y and max z.
        const float3 p((i & 1) ? box.m_vcMax.x : box.m_vcMin.x, (i & 2) ? box.m_vcMax.y : box.m_vcMin.y,
                       (i & 4) ? box.m_vcMax.z : box.m_vcMin.z);
        corners[i] = TransformPoint(p, mxTransform);
    }
    return TestPoints(pPlanes, corners, 8);
}

bool CCamera::IsSegmentVisible(const float3& vcStart, float fRadius, const float3& vcDirection,
                               float fLength) const {
    for (int i = 0; i < PlaneCount; ++i) {
        const FrustumPlane& plane = m_relPlanes[i];
        const float fDistance = plane.Distance(vcStart);
        if (fDistance + fRadius >= 0.0f)
            continue;
        // Only the first plane the start sphere lies behind decides.
        const float k = Dot(plane.Normal(), vcDirection);
        // The segment runs parallel to the plane or away from it, so it cannot come back inside.
        if (k <= 0.0f)
            return false;
        // Slides the start to the plane, or to the segment's end if that is nearer. With distance
        // -6, k = 0.5 and length 8, t is 8 instead of 12 and the end is still 2 behind; radius 1,
        // widened to 1.1, does not reach. The direction should be of unit length for fLength to be
        // a distance.
        const float t = std::min(std::fabs(fDistance) / k, fLength);
        return IsSphereVisibleRelative(vcStart + vcDirection * t, 1.1f * fRadius) != -1;
    }
    return true;
}

int32_t CCamera::IsBoxVisibleRelative(const AABB& box, const float4x3& mxTransform) const {
    return TestBox(m_relPlanes, box, mxTransform);
}

int32_t CCamera::IsSphereVisibleRelative(const float3& vcCentre, float fRadius) const {
    return TestSphere(m_relPlanes, vcCentre, fRadius);
}

int32_t CCamera::IsSphereVisible(const float3& vcCentre, float fRadius) const {
    return TestSphere(m_planes, vcCentre, fRadius);
}

int32_t CCamera::IsPolygonVisible(const ARRAY<float3>& aPoints) const {
    if (aPoints.GetSize() < 3)
        return 0;
    return TestPoints(m_planes, aPoints.GetData(), 3);
}

int32_t CCamera::IsTriangleVisible(const float3& a, const float3& b, const float3& c) const {
    const float3 points[3] = {a, b, c};
    return TestPoints(m_planes, points, 3);
}

int32_t CCamera::IsAABBVisible(const AABB& box) const { return TestBox(m_planes, box, float4x3::Identity()); }

int32_t CCamera::IsBoxVisible(const AABB& box, const float4x3& mxTransform) const {
    return TestBox(m_planes, box, mxTransform);
}

float CCamera::GetTargetWidth() const {
    if (m_targets.GetTargetCount() > 0)
        return float(m_targets.GetTargetDesc(0).Width);
    // Without targets of its own the camera draws at the back buffer's size.
    if (g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0)
        return float(g_pAPI3D->m_nBackBufferWidth);
    return 1024.0f;
}

float CCamera::GetProjectedSize(const float3& vcPoint, float fSize) const {
    // The largest float makes the object pass any minimum-size test while level of detail is off.
    if (!m_bLodEnabled)
        return std::numeric_limits<float>::max();
    const float fDistance = Length(m_vcRelEye - vcPoint);
    // At a 90 degree field of view the scale is 1, so size 2 at distance 10 on a target 1000 wide
    // gives 200. The point must be relative to the origin, like m_vcRelEye.
    return fSize * m_fProjScale / fDistance * GetTargetWidth();
}

ISceneRoot* CCamera::GetSceneRoot() const { return m_pObservedRoot; }

bool CCamera::GetViewProjection(float4x4& out) const {
    // Written even when the answer is false, so callers must check the result before using the
    // matrix.
    out = m_mxRelViewProj;
    return HasRelativeSet();
}

bool CCamera::GetInverseViewProjection(float4x4& out) const {
    out = m_mxRelInvViewProj;
    return HasRelativeSet();
}

// ---------------------------------------------------------------------------
// Per frame

bool CCamera::Update() {
    if (UpdatePolicies()) {
        // When UpdatePolicies answers true the averaged velocity restarts from zero, and the water
        // test and post effects are skipped for this frame.
        m_velocityFilter.Reset();
        m_vcVelocity = float3();
        return true;
    }
    const FrameValues& frame = CurrentFrame();
    if (frame.pRoot && frame.pEnvironment && frame.pRoot->GetEnvironment() == frame.pEnvironment
        && GetSceneRoot() == frame.pRoot) {
        // The previous state is saved before the new test, so comparing the two flags shows the
        // camera entering or leaving water.
        m_bWasUnderWater = m_bUnderWater;
        m_bUnderWater = frame.pEnvironment->TestCameraUnderWater(*this, m_underWaterDetail);
    }
    // Timed post effects follow their intensity curves and end on game time.
    if (m_pPostEffects)
        m_pPostEffects->Step();
    // Uses the real step rather than game time: 0.5 units in 0.02 s adds a sample of 25, which the
    // filter then averages with the others.
    m_velocityFilter.AddSample((m_vcEye - m_vcPrevEye) * SafeReciprocal(frame.fRealStep));
    m_vcVelocity = m_velocityFilter.GetAverage();
    return false;
}

void CCamera::ForgetSightWeapon(const void* pWeapon) {
    // A call for some other weapon changes nothing; the pointer is compared, not dereferenced.
    if (m_pSightWeapon == pWeapon)
        m_pSightWeapon = nullptr;
}

void CCamera::ForgetSecondWeapon(const void* pWeapon) {
    if (m_pSecondWeapon == pWeapon)
        m_pSecondWeapon = nullptr;
}

// ---------------------------------------------------------------------------
// Camera shake

void CCamera::EnableShake() {
    m_vcShakeSource = float3();
    // EnableShake may be called again; a second connection would run the handler twice per
    // explosion.
    if (!m_explosionConnection.connected())
        m_explosionConnection = ExplosionSignal().connect(sigc::mem_fun(*this, &CCamera::OnExplosionShake));
    m_bShakeEnabled = true;
    // A negative start time means no shake has begun, and GetShakeOffset tests for it.
    m_fShakeStart = -1.0f;
    m_fShakePeak = m_fShakeLevel = 0.0f;
    const GameSettings::ShakeConfig& c = *m_pShakeConfig;
    for (ShakeOscillator& osc : m_noiseOsc)
        ShakeOscillator::Randomize(osc, c.noise_freq_min, c.noise_freq_max, c.noise_ampl_min, c.noise_ampl_max);
    for (ShakeOscillator& osc : m_shakeOsc)
        ShakeOscillator::Randomize(osc, c.freq_min, c.freq_max, c.ampl_min, c.ampl_max);
}

void CCamera::OnExplosionShake(const ExplosionEvent& explosion) {
    const GameSettings::ShakeConfig& c = *m_pShakeConfig;
    const float R = std::fabs(m_fShakeMaxDist) < 1e-6f ? c.max_dist : m_fShakeMaxDist;
    const float fRangeSq = R * R;
    const float q = LengthSq(explosion.vcPosition - m_vcEye);
    if (!(q <= fRangeSq))
        return;
    // Compares squares, so a conditional explosion counts only within twice its own radius.
    if (!explosion.bUnconditional && q > 4.0f * explosion.fRadius * explosion.fRadius)
        return;
    if (c.min_energy_forshake > explosion.fEnergy)
        return;
    const float s = std::max(q * SafeReciprocal(fRangeSq) - 0.75f, 0.0f);
    const float m = 4.0f * s * s + 0.5f;
    // Only a stronger shake restarts the timer. GetShakeOffset lowers the level as the shake ages,
    // which lets weaker ones through again later.
    if (m > m_fShakeLevel) {
        m_vcShakeSource = explosion.vcPosition;
        m_fShakeStart = CurrentFrame().fGameTime;
        m_fShakePeak = m_fShakeLevel = m;
    }
}

void CCamera::FakeShake(float fStrength) {
    // An infinite strength would become a level that no later shake could exceed.
    if (!std::isfinite(fStrength))
        return;
    if (fStrength > m_fShakeLevel && fStrength > 0.01f) {
        m_fShakeStart = CurrentFrame().fGameTime;
        m_fShakePeak = m_fShakeLevel = fStrength;
    }
}

bool CCamera::GetShakeOffset(float3& vcOffset) {
    if (m_fShakeStart < 0.0f || !m_bShakeEnabled)
        return false;
    const GameSettings::ShakeConfig& c = *m_pShakeConfig;
    const float D = c.duration;
    const float fAge = CurrentFrame().fGameTime - m_fShakeStart;
    // Past this test the duration is above 0.01, so the division by D below cannot be by zero.
    if (fAge < 0.01f || fAge >= D)
        return false;
    // The lower bound of 0.5 holds the envelope constant for the first half, at about 0.356 of the
    // peak, after which it falls to zero at the end. For a duration of 2, age 1.5 gives u = 0.75
    // and about 0.089.
    const float u = std::max(fAge / D, 0.5f);
    const float e = std::max(std::exp(-4.0f * u * u) - 0.01832f, 0.0f);
    m_fShakeLevel = e * 1.0186619f * m_fShakePeak;
    const float A = m_fShakeLevel * c.energy_mul_coef;
    // The last half second fades out.
    const float B = D - fAge < 0.5f ? 2.0f * (D - fAge) : 1.0f;
    float fAxes[3];
    // Only the shake oscillators scale with the strength; the noise has weight B, which is 1 until
    // the fade and 0.5 with a quarter second left.
    for (int i = 0; i < 3; ++i)
        fAxes[i] = ShakeOscillator::Evaluate(m_shakeOsc[i], fAge) * A + ShakeOscillator::Evaluate(m_noiseOsc[i], fAge) * B;
    vcOffset = float3(fAxes[0], fAxes[1], fAxes[2]);
    return true;
}
