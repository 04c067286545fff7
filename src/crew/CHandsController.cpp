/*
 * Makes a person point at an object by posing one yaw animation on his main mesh. PointAt picks
 * the side from the object's bearing and records the clip, its bounds and the start time; Update
 * then steps through blend-in, hold and blend-out on the game clock and poses the clip through
 * Pose. While the object exists, Update also moves the pose position towards its current bearing.
 * If the object disappears, the gesture goes to its blend-out early.
 */
#include "crew/CHandsController.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

// The negative sign sets which side is which: for a man facing +z, a point towards +x has a
// bearing of -90, which PointAt treats as left.
constexpr float kToDegrees = -57.295826f;

float Flat(const float3& v) { return std::atan2(v.x, v.z) * kToDegrees; }

} // namespace

CHandsController::CHandsController(CHumanObject* pOwner) : m_pOwner(pOwner) {}

CHandsController::~CHandsController() = default;

float CHandsController::Now() { return CurrentFrame().fGameTime; }

void CHandsController::Transfer(EdaxArchive& ar)
{
    RecordField(ar, left_yaw_ani, "left_yaw_ani");
    RecordField(ar, right_yaw_ani, "right_yaw_ani");
    RecordField(ar, left_yaw_bounds, "left_yaw_bounds");
    RecordField(ar, right_yaw_bounds, "right_yaw_bounds");
}

float CHandsController::BearingTo(const float3& vcPoint) const
{
    if (!m_pOwner)
        return 0.0f;
    const float3 vcFacing = m_pOwner->GetMover() ? m_pOwner->GetMover()->GetFacing() : float3{0.0f, 0.0f, 1.0f};
    float3 d = vcPoint - m_pOwner->GetPosition();
    d.y = 0.0f;
    float fBearing = Flat(Normalize(d)) - Flat(vcFacing);
    // The difference of two headings can pass half a turn: 170 less -170 is 340, which wraps to
    // -20.
    while (fBearing > 180.0f)
        fBearing -= 360.0f;
    while (fBearing < -180.0f)
        fBearing += 360.0f;
    return fBearing;
}

// Maps a bearing to a clip position from 0 to 1. Bounds may run downwards: from 80 to 0, a bearing
// of 20 gives -60 / -80 = 0.75.
float CHandsController::PlaceFor(float fBearing) const
{
    const float fSpan = m_fHigh - m_fLow;
    // Equal bounds pose the side's one place.
    return std::clamp(std::fabs(fSpan) > 1e-6f ? (fBearing - m_fLow) / fSpan : 0.0f, 0.0f, 1.0f);
}

int32_t CHandsController::PointAt(CAbstract3DObject* pTarget, float fHold)
{
    if (!pTarget || !m_pOwner)
        return 0;
    const float3 vcTarget = pTarget->GetPosition();
    const float d = BearingTo(vcTarget);
    bool bRight = false;
    // Both ranges are open, so a bearing of exactly 0 or 100 to either side is refused.
    if (d > -kReach && d < 0.0f)
        bRight = false;
    else if (d > 0.0f && d < kReach)
        bRight = true;
    else
        return 0;
    m_target = pTarget;
    m_vcTargetPos = vcTarget;
    m_ePhase = kBlendIn;
    m_bRight = bRight ? 1 : 0;
    const StringA& sAni = bRight ? right_yaw_ani : left_yaw_ani;
    const float2& bounds = bRight ? right_yaw_bounds : left_yaw_bounds;
    CHumanMesh* pMesh = m_pOwner->GetMainMesh();
    m_nAnim = pMesh && pMesh->GetMesh() && !sAni.IsEmpty() ? pMesh->GetMesh()->FindAnimation(sAni) : -1;
    m_fLow = bounds.x;
    m_fHigh = bounds.y;
    m_fPosition = PlaceFor(d);
    m_fBlendIn = kBlendTime;
    m_fBlendOut = kBlendTime;
    m_fPhaseStart = Now();
    m_fHold = fHold;
    if (pMesh)
        pMesh->StoreNodePose();
    m_bActive = 1;
    return 1;
}

void CHandsController::Pose(float fWeight)
{
    CHumanMesh* pMesh = m_pOwner ? m_pOwner->GetMainMesh() : nullptr;
    if (!pMesh || m_nAnim < 0)
        return;
    if (fWeight >= 1.0f)
        pMesh->SetAnimationPosition(m_fPosition, nullptr, m_nAnim);
    else
        pMesh->BlendAnimationPose(m_fPosition, std::max(fWeight, 0.0f), nullptr, m_nAnim);
}

void CHandsController::Update(float fFrameStep)
{
    if (!m_bActive || m_ePhase == kOff)
        return;
    const float fNow = Now();
    switch (m_ePhase) {
    case kBlendIn: {
        // A blend time of zero gives 2, which ends the phase at once without dividing by zero.
        const float w = m_fBlendIn > 0.0f ? (fNow - m_fPhaseStart) / m_fBlendIn : 2.0f;
        if (w > 1.0f) {
            m_ePhase = kHold;
            m_fPhaseStart = fNow;
            Pose(1.0f);
        } else {
            Pose(w);
        }
        break;
    }
    case kHold:
        if (fNow - m_fPhaseStart >= m_fHold) {
            m_ePhase = kBlendOut;
            m_fPhaseStart = fNow;
        }
        Pose(1.0f);
        break;
    case kBlendOut: {
        const float w = m_fBlendOut > 0.0f ? (fNow - m_fPhaseStart) / m_fBlendOut : 2.0f;
        if (w > 1.0f)
            m_ePhase = kOff;
        else
            Pose(1.0f - w);
        break;
    }
    default: break;
    }
    if (m_ePhase == kOff)
        return;
    if (!m_target) {
        // What he pointed at is gone: he lowers his hand.
        if (m_ePhase != kBlendOut) {
            m_ePhase = kBlendOut;
            m_fPhaseStart = fNow;
        }
        return;
    }
    const float p = PlaceFor(BearingTo(m_target->GetPosition()));
    // Each started 0.1 of the frame counts as one step: a frame of 0.25 makes three, taking the
    // position from 0 towards 1 through 0.2 and 0.36 to 0.488. The pose was set above, so the new
    // position shows on the next update.
    for (float t = fFrameStep; t > 0.0f; t -= kFollowStep)
        m_fPosition = m_fPosition * kFollowKeep + p * (1.0f - kFollowKeep);
}
