// The camera's policy stack: pushing, removal, blending, zoom, the tracker's
// ground following and collision avoidance, shake and the near plane.
#include "view/CCamera.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/ISightWeapon.h"
#include "view/PolicySurroundings.h"
#include "view/PolicyTracker.h"
#include "view/PolicyVesselSeam.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kPolicyLogSource = "3DENGINE\\Camera";

// Gives 0 for zero and also for NaN, since both comparisons fail.
float PolicySign(float f) { return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f); }

bool IsCurveKind(const CCameraPolicy* pPolicy)
{
    return pPolicy
        && (pPolicy->IsKindOf(CCameraPolicy::TYPEID_CURVE_FLY) || pPolicy->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM)
            || pPolicy->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
}

bool IsRootPaused()
{
    // Without a root nothing counts as paused.
    const ISceneRoot* pRoot = CurrentFrame().pRoot;
    return pRoot && pRoot->Clock().bPaused;
}

} // namespace

// ---------------------------------------------------------------------------
// The stack

void CCamera::PushPolicy(CCameraPolicy* pPolicy, float fBlendTime)
{
    if (!pPolicy)
        return;
    // The stack takes over the policy and deletes it when the entry is dropped, unless it is
    // marked as kept. The start time comes from the policy's own clock, the same one
    // UpdatePolicies compares it with; mixing game time and real time would break the fade.
    POLICY_ENTRY& entry = *m_policies.AddNew();
    entry.pPolicy = pPolicy;
    entry.fStartTime = pPolicy->GetCurrentTime();
    entry.fBlendTime = fBlendTime;
    m_bLookFromOnTop = pPolicy->IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM)
        || pPolicy->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM);
}

void CCamera::ClearPolicies()
{
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i)
        delete m_policies[i].pPolicy;
    m_policies.SetSize(0);
}

CCameraPolicy* CCamera::GetTopPolicy() const
{
    const uint32_t n = m_policies.GetSize();
    return n ? m_policies[n - 1].pPolicy : nullptr;
}

CCameraPolicy* CCamera::FindFreeLockOnPolicy() const
{
    // Searches from the bottom, so the oldest lock-on policy is returned, whether or not it still
    // has a target.
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (pPolicy && pPolicy->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON))
            return pPolicy;
    }
    return nullptr;
}

void CCamera::KeepPolicy(CCameraPolicy* pPolicy)
{
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        if (pPolicy && m_policies[i].pPolicy == pPolicy) {
            // UpdatePolicies reads this flag before it deletes the entries a finished blend has
            // replaced. A null or unknown policy changes nothing.
            m_policies[i].bKeep = true;
            return;
        }
    }
}

void CCamera::SuspendPolicyInput()
{
    // Reaches only the policies on the stack now; one pushed later keeps its own flag.
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i)
        if (m_policies[i].pPolicy)
            m_policies[i].pPolicy->m_bInputSuspended = true;
}

void CCamera::ResumePolicyInput()
{
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i)
        if (m_policies[i].pPolicy)
            m_policies[i].pPolicy->m_bInputSuspended = false;
}

void CCamera::TogglePolicyTracker()
{
    if (m_pPolicyTracker)
        m_pPolicyTracker.reset();
    else
        m_pPolicyTracker = std::make_unique<PolicyTracker>(*this);
}

void CCamera::ResetPolicyDirections()
{
    // Dropping y removes the pitch and keeps the heading: (0.6, -0.8, 0) becomes (1, 0, 0). All
    // policies take the camera's heading, while each base direction is levelled along its own.
    const float3 vcLevel = Normalize(float3(m_vcDirection.x, 0.0f, m_vcDirection.z));
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (!pPolicy)
            continue;
        pPolicy->vcDirection = vcLevel;
        pPolicy->m_vcBaseDirection =
            Normalize(float3(pPolicy->m_vcBaseDirection.x, 0.0f, pPolicy->m_vcBaseDirection.z));
        if (pPolicy->IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM))
            pPolicy->SetWorldTurning();
    }
    SetDirection(vcLevel);
}

ObjectPtr CCamera::GetLockOnTarget() const
{
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        const CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (!pPolicy || !pPolicy->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON))
            continue;
        // A lock-on policy whose target is empty is passed over, so a later entry can still supply
        // one.
        ObjectPtr target = pPolicy->GetLockTarget();
        if (target)
            return target;
    }
    return ObjectPtr();
}

// ---------------------------------------------------------------------------
// Zoom

void CCamera::ZoomIn()
{
    // These conditions apply only with a sight weapon; without one the zoom is always accepted.
    // Only the wish is stored here, and UpdateZoom moves the actual factor over the following
    // frames.
    if (m_pSightWeapon && (m_pSightWeapon->IsDeviceBusy() || !m_pSightWeapon->HasAmmo() || IsRootPaused()))
        return;
    m_bZoom = true;
}

void CCamera::ZoomOut()
{
    if (m_pSightWeapon && IsRootPaused())
        return;
    m_bZoom = false;
}

// ---------------------------------------------------------------------------
// The lock-on setter

void CCamera::SetFreeLockOnPolicy(CAbstract3DObject* pTarget, const float3& vcOffset, float fBlendTime)
{
    // Checked before anything is allocated, so a refused call leaves the stack as it was.
    if (!IsValidFloat3(vcOffset) || !std::isfinite(fBlendTime)) {
        Logger::Instance().Log(Logger::Warning, kPolicyLogSource, __LINE__,
                               "SetFreeLockOnPolicy: a non-finite offset or blend time was refused");
        return;
    }
    const FrameValues& frame = CurrentFrame();
    auto* pPolicy = new CCameraPolicy_FreeLockOn(frame.fGameTime);
    CRootObject* pRoot = CRootObject::Current();
    pPolicy->m_root.Reset(pRoot);
    const auto* pInteractive = dynamic_cast<const CAbstractInteractiveObject*>(pTarget);
    float fBlend = 0.3f;
    // A zero offset means that none was given. Any other offset sets the view direction and
    // lengthens the default blend from 0.3 to 2 seconds.
    if (!(vcOffset == float3())) {
        pPolicy->vcDirection = Normalize(vcOffset);
        fBlend = 2.0f;
    } else if (IsCurveKind(GetTopPolicy())) {
        // Coming from a curve policy, the present view direction is kept so that the view does not
        // swing round. This must be asked before the push, while the curve is still on top.
        pPolicy->vcDirection = m_vcDirection;
    } else {
        const float3 h = pInteractive ? pInteractive->GetDirection()
                                      : (pTarget ? Normalize(pTarget->GetWorldMatrix().Row(2)) : float3(0, 0, 1));
        // Looks along the target's heading, tilted slightly down. The 0.09 is 0.3 squared, so the
        // result has unit length: heading (0, 0, 1) gives about (0, -0.287, 0.958).
        const float3 d(h.x, -0.3f, h.z);
        pPolicy->vcDirection = d * SafeReciprocal(std::sqrt(h.x * h.x + h.z * h.z + 0.09f));
    }
    // A negative blend time selects the default chosen above; zero is a valid request for an
    // immediate switch.
    if (fBlendTime >= 0.0f)
        fBlend = fBlendTime;
    pPolicy->m_target.SetObject(pTarget, pRoot);
    // For other targets half the default distance is used, so doubling it below changes nothing. A
    // camera distance of 10 gives a view distance of 20 within 10 to 40; a zero, negative or
    // non-finite one leaves the policy's defaults.
    const float c = pInteractive ? pInteractive->GetCameraDistance() : 0.5f * pPolicy->m_fViewDistance;
    if (std::isfinite(c) && c > 0.0f) {
        pPolicy->m_fViewDistance = 2.0f * c;
        pPolicy->m_fMinDistance = c;
        pPolicy->m_fMaxDistance = 4.0f * c;
    }
    PushPolicy(pPolicy, fBlend);
    // The check is needed because toggling would remove a tracker that already exists.
    if (!m_pPolicyTracker)
        TogglePolicyTracker();
    if (GetPolicyNavalType(pTarget) == PolicyVesselSeam::kNavalTypeCutter)
        pPolicy->m_nLiftMode = 1;
}

// ---------------------------------------------------------------------------
// Per frame

bool CCamera::UpdatePolicies()
{
    if (m_policies.GetSize() == 0)
        return false;
    // Taken before SetLookAt overwrites it; the collision test needs last frame's eye.
    const float3 vcPreviousEye = m_vcEye;
    bool bRemoved = false;
    CCameraPolicy acc;
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (!pPolicy)
            continue;
        float now = pPolicy->GetCurrentTime();
        // A fully faded-in policy hides everything beneath it, so the lower entries go. With A, B,
        // C and B finished at i = 1, A is deleted, B and C move to 0 and 1, and the loop goes on
        // with B as the new base.
        if (i > 0 && now >= m_policies[i].fStartTime + m_policies[i].fBlendTime) {
            for (uint32_t k = 0; k < i; ++k)
                if (!m_policies[k].bKeep)
                    delete m_policies[k].pPolicy;
            for (uint32_t k = i; k < m_policies.GetSize(); ++k)
                m_policies[k - i] = m_policies[k];
            m_policies.SetSize(m_policies.GetSize() - i);
            bRemoved = true;
            i = 0;
        }
        now = pPolicy->GetCurrentTime();
        pPolicy->Update(*this);
        if (i == 0) {
            // Blending the base with itself at weight 0 starts the accumulator afresh, which also
            // discards what removed entries had put into it.
            CCameraPolicy::Blend(*pPolicy, *pPolicy, 0.0f, acc);
            continue;
        }
        const POLICY_ENTRY& entry = m_policies[i];
        float w;
        if (entry.fBlendTime > 0.0f)
            w = (now - entry.fStartTime) / entry.fBlendTime;
        else
            w = now >= entry.fStartTime ? 1.0f : 0.0f;
        CCameraPolicy::Blend(acc, *pPolicy, w, acc);
    }
    // The order matters: zoom is advanced before the field of view is mixed, shake is added after
    // collision so it does not disturb the re-aiming, and the near distance is measured once the
    // new view is set.
    UpdateZoom(acc);
    if (m_pPolicyTracker)
        TrackPolicies(acc, vcPreviousEye);
    ApplyPolicyShake(acc);
    SetLookAt(acc.vcEye, acc.vcEye + acc.vcDirection, acc.vcUp);
    const float fNear = NextNearDistance();
    const float fFov = (1.0f - m_fZoom) * acc.vcFOV.x + m_fZoom * acc.vcFOV.y;
    // The projection is rebuilt only on a change, and a non-finite field of view keeps the old
    // one.
    if ((fNear != m_fNear || fFov != m_fFov) && std::isfinite(fFov))
        SetProjection(fFov, m_fAspect, fNear, m_fFar);
    return bRemoved;
}

void CCamera::UpdateZoom(const CCameraPolicy& acc)
{
    const float fStep = CurrentFrame().fRealStep;
    // Moves by real time: with a zoom-in time of 0.5 s and a step of 0.1 s the factor grows by 0.2
    // a frame. A time of zero or less jumps to the end.
    if (m_bZoom && m_fZoom < 1.0f)
        m_fZoom = acc.vcFOV.z > 0.0f ? m_fZoom + fStep / acc.vcFOV.z : 1.0f;
    else if (!m_bZoom && m_fZoom > 0.0f)
        m_fZoom = acc.vcFOV.w > 0.0f ? m_fZoom - fStep / acc.vcFOV.w : 0.0f;
    m_fZoom = std::isfinite(m_fZoom) ? std::clamp(m_fZoom, 0.0f, 1.0f) : (m_bZoom ? 1.0f : 0.0f);
}

bool CCamera::FollowTacticalGround(CCameraPolicy& acc)
{
    // Works only when all entries share the bottom policy's type, so not during a blend between
    // kinds. This loop also rules out null policies, which the next one relies on.
    CCameraPolicy* pFirst = m_policies.GetSize() ? m_policies[0].pPolicy : nullptr;
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        const CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (!pPolicy || !pFirst || pPolicy->GetTypeId() != pFirst->GetTypeId())
            return false;
    }
    bool bWide = false;
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        float* pGround = pPolicy->GetTrackedGroundHeight();
        float* pDistance = pPolicy->GetTrackedViewDistance();
        if (!pPolicy->IsKindOf(CCameraPolicy::TYPEID_TACTIC) || !pGround || !pDistance)
            continue;
        bWide = true;
        const float d = *pDistance;
        float3 target = acc.vcEye + acc.vcDirection * d;
        // The eye's height above the target is kept, so both rise or sink together below.
        const float h = acc.vcEye.y - target.y;
        const float fGround = std::max(SampleGroundHeight(target), -20.0f);
        // -1 marks a height not yet set; the first frame adopts the target's own height, so the
        // view does not jump. Later the stored height is held between the ground and 20 above it:
        // a stored 50 over ground at 10 becomes 30.
        if (*pGround == -1.0f) {
            *pGround = target.y;
        } else {
            float y = *pGround;
            if (fGround > y)
                y = fGround;
            else if (y > fGround + 20.0f)
                y = fGround + 20.0f;
            *pGround = target.y = y;
        }
        acc.vcEye.y = target.y + h;
        acc.vcUp = {0.0f, 1.0f, 0.0f};
        acc.vcDirection = pPolicy->vcDirection = Normalize(target - acc.vcEye);
        acc.vcEye = target - acc.vcDirection * d;
    }
    return bWide;
}

void CCamera::TrackPolicies(CCameraPolicy& acc, const float3& vcPreviousEye)
{
    const bool bWide = FollowTacticalGround(acc);
    CameraCorrection correction = ResolveCameraCollision(acc.vcEye, vcPreviousEye, bWide);
    // Written as a negation so that a NaN weight is also ignored.
    if (!(correction.fWeight > 0.01f))
        return;
    const float k = 2.0f * PolicyWaterBand();
    // Pushes the position out of the band around height 0, keeping its side: with k = 1, a height
    // of -0.3 becomes -1.
    if (std::fabs(correction.vcPosition.y) < k)
        correction.vcPosition.y = k * PolicySign(correction.vcPosition.y);
    // Corrections of 1000 units or more, and NaN distances, are dropped.
    if (!(LengthSq(acc.vcEye - correction.vcPosition) < 1000000.0f))
        return;
    for (uint32_t i = 0; i < m_policies.GetSize(); ++i) {
        CCameraPolicy* pPolicy = m_policies[i].pPolicy;
        if (!pPolicy
            || !(pPolicy->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON) || pPolicy->IsKindOf(CCameraPolicy::TYPEID_TACTIC)))
            continue;
        const float* pDistance = pPolicy->GetTrackedViewDistance();
        if (!pDistance)
            continue;
        const float d = *pDistance;
        const float3 target = acc.vcEye + acc.vcDirection * d;
        acc.vcUp = {0.0f, 1.0f, 0.0f};
        // The target stays put and the eye swings round it, still at distance d, onto the line
        // through the corrected position. Storing the direction in the policy carries the
        // correction into its next update.
        acc.vcDirection = pPolicy->vcDirection = Normalize(target - correction.vcPosition);
        acc.vcEye = target - acc.vcDirection * d;
    }
}

void CCamera::ApplyPolicyShake(CCameraPolicy& acc)
{
    float3 vcOffset;
    if (!GetShakeOffset(vcOffset))
        return;
    const float3 u = Normalize(acc.vcDirection);
    const float3 v = Normalize(m_vcShakeSource - acc.vcEye);
    // Scales the shake by how far the view faces the source: 1 when looking at it, 0.5 side-on, 0
    // when looking away.
    const float f = (Dot(u, v) + 1.0f) * 0.5f;
    acc.vcDirection = u + vcOffset * (f * 0.033f);
    acc.vcEye = acc.vcEye + vcOffset * (f * 0.2f);
}

float CCamera::NextNearDistance()
{
    float n = 1000.0f;
    if (m_pObserved) {
        n = std::clamp(0.9f * m_pObserved->GetDistanceToCamera(*this), 0.0f, 1000.0f);
        const ISceneRoot* pRoot = GetSceneRoot();
        const IEnvironment* pEnvironment = pRoot ? pRoot->GetEnvironment() : nullptr;
        float fWater = 0.0f;
        if (pEnvironment && pEnvironment->GetWaterDistanceToCamera(*this, fWater) && std::isfinite(fWater))
            n = std::min(n, fWater);
    }
    // Whatever the distances say, the result lies between 0.1 and 3; without an observed object,
    // or with a non-finite distance, it is 3.
    n = std::isfinite(n) ? std::clamp(n, 0.1f, 3.0f) : 3.0f;
    if (m_nearHistory.GetSize() != kNearHistorySize)
        return n;
    // The smallest value in the ring is used, so the near plane moves in at once but moves out
    // only after the small value has been overwritten.
    m_nearHistory[m_dwNearHistoryIndex] = n;
    m_dwNearHistoryIndex = (m_dwNearHistoryIndex + 1) % kNearHistorySize;
    float fNear = m_nearHistory[0];
    for (uint32_t i = 1; i < kNearHistorySize; ++i)
        fNear = std::min(fNear, m_nearHistory[i]);
    return fNear;
}
