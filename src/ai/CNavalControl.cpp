/*
 * Steers one ship by its current move behaviour. Each update runs the base control, turns the
 * behaviour into way nodes or direct engine and rudder commands, and hands the result to the
 * vessel last. Orders that add a way node switch the behaviour to route; follow and retreat
 * therefore set their own points through the base control, which leaves the behaviour alone. Both
 * steer by a tracked target, and once it is gone the ship falls back to hold.
 */
#include "ai/CNavalControl.h"

#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NAI {

namespace {

constexpr float kTurnOnTheSpotFrom = 0.34906587f;  // 20 degrees
constexpr float kBehaviourTolerance = 20.0f;

// The difference of two atan2 angles can lie outside half a turn, and the remainder brings it back
// to the shorter way round: a wish of -170 degrees against a heading of 170 gives -340, which
// becomes 20. A value that is not finite becomes 0, meaning no turn.
float WrapManualError(float a)
{
    a = std::remainder(a, 2.0f * std::numbers::pi_v<float>);
    return std::isfinite(a) ? a : 0.0f;
}

} // namespace

CNavalControl::CNavalControl(CNavalObject* pOwner) : CNavalBaseControl(pOwner) {}

CNavalControl::~CNavalControl() = default;

void CNavalControl::AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime)
{
    CNavalBaseControl::AddWayNode(vPosition, vDirection, fTolerance, fTime);
    m_eCurrMoveBehavior = kRoute;
}

void CNavalControl::MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime)
{
    CNavalBaseControl::MoveToPoint(vPosition, bExact, fTolerance, fTime);
    m_eCurrMoveBehavior = kRoute;
}

// A radius below 0.01, negative ones included, stands for the ship's own bounding radius. Without
// an owner the radius is passed on unchanged.
bool CNavalControl::IsPointReachedWithin(const float2& vPoint, float fRadius) const
{
    if (fRadius < 0.01f && m_pOwner)
        fRadius = m_pOwner->GetBoundingRadius();
    return IsPointReached(vPoint, fRadius);
}

// The saved target id is not copied, since PrepareSave fills it from the tracked target.
void CNavalControl::SetMoveBehaviorParams(const MoveBehaviorParams& params)
{
    m_tMoveBehaviorParams.m_fMaxDistance = params.m_fMaxDistance;
    m_tMoveBehaviorParams.m_fMinDistance = params.m_fMinDistance;
    m_tMoveBehaviorParams.m_pTargetObject.Reset(params.m_pTargetObject.Get());
    m_tMoveBehaviorParams.m_vOffsetFromTarget = params.m_vOffsetFromTarget;
}

void CNavalControl::ClearTarget() { m_tMoveBehaviorParams.m_pTargetObject.Reset(); }

void CNavalControl::ResetMoveBehaviorParams()
{
    m_tMoveBehaviorParams.m_pTargetObject.Reset();
    m_tMoveBehaviorParams.m_vOffsetFromTarget = float2(0.0f, 0.0f);
    m_tMoveBehaviorParams.m_fMinDistance = MoveBehaviorParams::kDefaultMinDistance;
    m_tMoveBehaviorParams.m_fMaxDistance = MoveBehaviorParams::kDefaultMaxDistance;
}

// Null both when the target has been released and when the tracked object is of another class, so
// callers have to check.
CAbstractInteractiveObject* CNavalControl::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_tMoveBehaviorParams.m_pTargetObject.Get());
}

// The old parent leaves the reference list before the new one enters, so a replaced parent is not
// left behind in it. Null only unlinks.
void CNavalControl::SetParentControl(CNavalBaseControl* pControl)
{
    if (m_pParentControl)
        RemoveRefControl(m_pParentControl);
    if (pControl)
        AddRefControl(pControl);
    m_pParentControl = pControl;
}

void CNavalControl::Update(float fStep)
{
    // Runs before the check below, so the base control is updated even while this control is
    // disabled.
    CNavalBaseControl::Update(fStep);
    if (!m_pOwner || !m_bEnabled)
        return;
    CAbstractInteractiveObject* pTarget = nullptr;
    if (m_eCurrMoveBehavior == kFollow || m_eCurrMoveBehavior == kRetreat) {
        pTarget = GetTarget();
        if (!pTarget) {
            // The target went away: hold from now on, nothing handed over this frame.
            m_eCurrMoveBehavior = kHold;
            return;
        }
        // Follow and retreat start each frame with an empty route, so the point set below comes
        // from the target's present position. If the distance needs no correction, the route stays
        // empty.
        ClearWayNodes();
    }
    const float3 P = m_pOwner->GetPosition();
    if (m_eCurrMoveBehavior == kHold) {
        HoldPosition();
        // Nodes found while holding switch to route before the switch below, so they are followed
        // in this same frame.
        if (!m_dWayNodes.IsEmpty())
            m_eCurrMoveBehavior = kRoute;
    }
    bool bFollowRoute = false;
    switch (m_eCurrMoveBehavior) {
    case kRoute: bFollowRoute = true; break;
    case kFollow: {
        const float3 T = pTarget->GetPosition();
        // With the default 40 and a target radius of 60, a new point is set beyond a distance of
        // 100. The target is not null here, as the check above returned otherwise.
        if (Length(T - P) > m_tMoveBehaviorParams.m_fMaxDistance + pTarget->GetBoundingRadius()) {
            const float2 offset = m_tMoveBehaviorParams.m_vOffsetFromTarget;
            // The base version is named on purpose: this class's own MoveToPoint would change the
            // behaviour to route and end the following. The offset's y is added to world z.
            CNavalBaseControl::MoveToPoint(float3(T.x + offset.x, T.y, T.z + offset.y), false, kBehaviourTolerance, 0.0f);
        }
        bFollowRoute = true;
        break;
    }
    case kRetreat: {
        const float3 T = pTarget->GetPosition();
        const float dd = Length(T - P);
        // Ships lying almost on the same spot have no usable direction, so +x stands in and the
        // retreat leads towards -x.
        const float3 u = dd > 0.001f ? (T - P) * (1.0f / dd) : float3(1.0f, 0.0f, 0.0f);
        // With a minimum of 2500 and the target 1000 away, the point lies 3750 from the ship on
        // the far side, thus 4750 from the target.
        if (dd < m_tMoveBehaviorParams.m_fMinDistance)
            CNavalBaseControl::MoveToPoint(P - u * (1.5f * m_tMoveBehaviorParams.m_fMinDistance), false,
                                           kBehaviourTolerance, 0.0f);
        bFollowRoute = true;
        break;
    }
    case kManual: MoveManually(); break;
    default: break;
    }
    if (bFollowRoute)
        FollowWayNodes(fStep);
    ApplyToVessel();
}

void CNavalControl::MoveManually()
{
    if (!m_pOwner)
        return;
    const float3 F = m_pOwner->GetDirection();
    const float sv = Dot(m_pOwner->GetVelocity(), F);
    // Called before the result direction is written, so the manual direction stands whatever this
    // call leaves there.
    ComputeObstacleInfluence(nullptr);
    m_vResultTargetDirection = m_vManualDirection;
    const float e = WrapManualError(std::atan2(m_vManualDirection.z, m_vManualDirection.x) - std::atan2(F.z, F.x));
    // Nearly at rest and asked to swing to the positive side: turn where
    // she lies on the engines alone.
    if (std::fabs(sv) < 3.0f && std::fabs(m_fManualSpeed) < 3.0f && e > kTurnOnTheSpotFrom) {
        m_fRuddersAngle = 0.0f;
        // The two engines get equal and opposite shares: a command of 0.8 gives -0.4 and 0.4,
        // which turns the ship without driving her forward.
        const float k = GetRudderCommand(e) * 0.5f;
        SetEnginePowers(-k, k);
        return;
    }
    m_fResultTargetSpeed = m_fManualSpeed;
    const float2 powers = ComputeEnginePowers(sv, m_fManualSpeed, 0.0f);
    SetEnginePowers(powers.x, powers.y);
    m_fRuddersAngle = GetRudderCommand(e);
}

void CNavalControl::DebugDraw()
{
    CNavalBaseControl::DebugDraw();
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    if (!pCamera || !m_pOwner)
        return;
    uint32_t dwColour = 0xFF0000FFu;
    switch (m_dwAiSerial) {
    case 2: dwColour = 0xFF00FF00u; break;
    case 3: dwColour = 0xFFFFFF00u; break;
    case 4: dwColour = 0xFFFF0000u; break;
    default: break;
    }
    const float r = m_pOwner->GetBoundingRadius();
    const float4x3 m = m_pOwner->GetWorldMatrix();
    // The corners are laid out in the ship's own space, so the square turns with her.
    const float3 corners[4] = {TransformPoint(float3(-r, 0.0f, -r), m), TransformPoint(float3(r, 0.0f, -r), m),
                               TransformPoint(float3(r, 0.0f, r), m), TransformPoint(float3(-r, 0.0f, r), m)};
    LineVertex lines[8];
    for (int i = 0; i < 4; ++i) {
        lines[2 * i] = {corners[i], dwColour};
        // Each edge takes two vertices, hence eight for four edges. The modulo joins corner 3 back
        // to corner 0.
        lines[2 * i + 1] = {corners[(i + 1) % 4], dwColour};
    }
    pCamera->DrawLineList(lines, nullptr, 8);
}

} // namespace NAI
