// The steering law of one step: heading error, rudder and engine laws, move
// types, the step toward a way node and the step without a route.
#include "ai/CNavalBaseControl.h"
#include "ai/NavalAIAccess.h"

#include "config/FrameValues.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NAI {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Corrects by one turn at most, which is enough for the difference of two atan2 headings. For
// example, 3.5 becomes about -2.78.
float WrapAngle(float a)
{
    if (a > kPi)
        a -= 2.0f * kPi;
    else if (a < -kPi)
        a += 2.0f * kPi;
    return a;
}

// Measured from the x axis toward z, unlike GetBearingOfPoint, which starts at the ship's bow. The
// two angles must not be mixed.
float Heading(const float3& v) { return std::atan2(v.z, v.x); }

struct TypeRow {
    float fRotatingHister, fSensebility, fGivingWayHister, fDeadDegrees, fFullDegrees;
};

TypeRow RowFor(int32_t eType, float fMaxPhysical)
{
    switch (eType) {
    case NAVAL_TYPE_CRUISER: return {10.0f, 90.0f / kPi, 25.0f, 1.0f, 15.0f};
    case NAVAL_TYPE_DESTROYER: return {10.0f, 90.0f / kPi, 15.0f, 1.0f, 12.0f};
    case NAVAL_TYPE_TRAWLER: return {10.0f, 27.0f / kPi, 10.0f, 2.0f, 10.0f};
    case NAVAL_TYPE_CUTTER:
        // Cutters are split by their physical top speed: above 27 both the dead and the full
        // rudder angle are wider.
        return fMaxPhysical > 27.0f ? TypeRow{5.0f, 9.0f / kPi, 7.0f, 2.0f, 15.0f}
                                    : TypeRow{5.0f, 9.0f / kPi, 7.0f, 1.0f, 10.0f};
    case NAVAL_TYPE_TRANSPORT: return {15.0f, 180.0f / kPi, 25.0f, 3.0f, 15.0f};
    case NAVAL_TYPE_SUBMARINE: return {10.0f, 90.0f / kPi, 15.0f, 1.5f, 10.0f};
    default: return {10.0f, 90.0f / kPi, 10.0f, 5.0f, 20.0f};
    }
}

// The heading change, in radians, a kind of ship makes in the time a speed
// figure stands for: the slower it turns, the farther it runs while turning.
float TurnAngleOf(int32_t eType)
{
    switch (eType) {
    case NAVAL_TYPE_CRUISER: return 3.0f * CNavalBaseControl::kDegree;
    case NAVAL_TYPE_TRAWLER: return 9.0f * CNavalBaseControl::kDegree;
    case NAVAL_TYPE_CUTTER: return 18.0f * CNavalBaseControl::kDegree;
    case NAVAL_TYPE_TRANSPORT: return 2.0f * CNavalBaseControl::kDegree;
    default: return 4.5f * CNavalBaseControl::kDegree;
    }
}

CNavalRoolSection* SteeringSection(const CNavalObject& ship)
{
    // The cast relies on the kind code asked for; the result can be null, and GetRudderCommand
    // checks for that.
    return static_cast<CNavalRoolSection*>(ship.GetComponent(NavalKind::FromCode(NavalKind::kRoolSection), 0));
}

} // namespace

// Returns the whole speed, sideways drift included, and takes only the sign from the direction.
// Velocity (3,0,4) along forward z gives 5, not 4.
float CNavalBaseControl::SignedSpeed(const float3& vVelocity, const float3& vDirection)
{
    const float s = Length(vVelocity);
    return Dot(vVelocity, vDirection) < 0.0f ? -s : s;
}

float CNavalBaseControl::StopDistance() const
{
    if (!m_pOwner)
        return 50.0f;
    float s = m_pOwner->stop_distance;
    // Fast ships get 30 percent more room: a stop distance of 200 becomes 260. The result is at
    // least 50.
    if (m_pOwner->GetMaxPhysicalSpeed() > 27.0f)
        s *= 1.3f;
    return std::max(s, 50.0f);
}

void CNavalBaseControl::InitTypeParameters()
{
    if (!m_pOwner || m_bTypeParamsInited)
        return;
    // The maximum speed is set up first, and the flag is raised only at the end, so a call made
    // before there is an owner can simply be repeated.
    if (!m_bNavalMaximumSpeedInited)
        InitNavalMaximumSpeed();
    const TypeRow row = RowFor(m_pOwner->GetNavalType(), m_pOwner->GetMaxPhysicalSpeed());
    m_fRotatingHisterTime = row.fRotatingHister;
    m_fRuddersSensebility = row.fSensebility;
    m_fGivingWayHisterTime = row.fGivingWayHister;
    m_fRudderDeadAngle = row.fDeadDegrees * kDegree;
    m_fRudderFullAngle = row.fFullDegrees * kDegree;
    m_bTypeParamsInited = true;
}

float CNavalBaseControl::GetHeadingError(const float3& vDirection) const
{
    const float3 f = m_pOwner ? m_pOwner->GetDirection() : float3(0.0f, 0.0f, 1.0f);
    // Positive means the target has the larger heading angle. Facing z with a target along x gives
    // minus 90 degrees.
    return WrapAngle(Heading(vDirection) - Heading(f));
}

bool CNavalBaseControl::IsMovingBackwards() const
{
    return m_pOwner && Dot(m_pOwner->GetVelocity(), m_pOwner->GetDirection()) < 0.0f;
}

float CNavalBaseControl::GetYawRate() const
{
    CPhysModel* pModel = m_pOwner ? m_pOwner->GetPhysModel() : nullptr;
    CPhysActor* pActor = pModel ? pModel->GetActor(0) : nullptr;
    return pActor ? pActor->GetAngularVelocity().y : 0.0f;
}

float CNavalBaseControl::GetRudderCommand(float fError) const
{
    float e = WrapAngle(fError);
    // The default limit is 126 degrees. Beyond the limit a forced side may turn the ship the long
    // way round; only the sign of the error is flipped, since the rudder is hard over at such
    // angles anyway.
    const float fForcedFrom = m_bForcedTurnFrom90 ? 90.0f * kDegree : 2.1991148f;
    if (m_eMoveType == kMoveNormal && std::fabs(e) > fForcedFrom) {
        if ((m_eForcedTurnSide == kTurnSidePositive && e < 0.0f) || (m_eForcedTurnSide == kTurnSideNegative && e > 0.0f))
            e = -e;
    }
    float r = e > 0.0f ? 1.0f : (e < 0.0f ? -1.0f : 0.0f);
    // Inside the full angle the rudder is proportional, and inside the dead angle it is zero. For
    // a cruiser (1 and 15 degrees) an error of 6 gives 0.4 and one of 0.5 gives 0.
    if (std::fabs(e) < m_fRudderFullAngle)
        r = std::fabs(e) > m_fRudderDeadAngle ? e / m_fRudderFullAngle : 0.0f;
    // Meet the swing early: the rudder needs time to come back, so ease it
    // (or reverse it) once the heading would be reached within that time.
    const float c = IsMovingBackwards() ? 0.0f : -GetYawRate();
    CNavalRoolSection* pSection = m_pOwner ? SteeringSection(*m_pOwner) : nullptr;
    if (c * e > 0.0f && pSection) {
        const float fRotation = pSection->GetRotationSpeed();
        // Time the rudder needs to swing to its largest angle, at least 1. A maximum of 35 at 10
        // per unit of time gives 3.5.
        const float m = fRotation < 1e-3f ? 1.0f : std::max(1.0f, std::fabs(pSection->GetMaxAngle()) / fRotation);
        const float t = e / c;
        // Applies only when already swinging toward the target. With m 3.5 the easing starts at t
        // below 5.95, passes zero at 2.45 and then becomes opposite rudder, down to -0.7 of the
        // command.
        if (t < 1.7f * m)
            r *= (t - 0.7f * m) / m;
    }
    // Keeps a NaN from a broken heading or yaw rate out of the stored rudder angle.
    return std::isfinite(r) ? r : 0.0f;
}

float2 CNavalBaseControl::ComputeEnginePowers(float a, float b, float c) const
{
    b = std::min(b, m_fNavalMaximumSpeed);
    const float e = m_pOwner ? m_pOwner->GetMaxPhysicalSpeed() : 0.0f;
    // Rejects NaN as well as zero, because e is a divisor below.
    if (!(e >= 0.01f))
        return {0.0f, 0.0f};
    const float k = e > 27.0f ? 6.0f : 3.0f;
    // The first term corrects the speed difference and the second is the steady feed for the
    // wanted speed. With maximum 20, going from 9 to 10 gives 0.33 plus 0.5; once at 10 only 0.5
    // remains.
    const float h = (b - a) / k + b / e;
    // Only a marked turn in the normal move type splits the engines, one side gaining what the
    // other loses.
    if (std::fabs(c) > 0.31415927f && m_eMoveType == kMoveNormal)
        return {h + c, h - c};
    return {h, h};
}

float CNavalBaseControl::GetTurnSpeed(float fAngle) const
{
    // Angles above 90 degrees count as 90. For a cutter with maximum speed 20 that is 90 / 18 * 20
    // * 1.4, or 140. SteerToNode compares the figure with the distance to the node.
    return std::min(std::fabs(fAngle), kPi / 2.0f) / TurnAngleOf(GetNavalType()) * m_fNavalMaximumSpeed * 1.4f;
}

bool CNavalBaseControl::CanSteerByEngines() const
{
    if (!m_pOwner || m_bSnakeMode)
        return false;
    // Turning with the engines needs two sides to work against each other, so both screws and
    // machine sections must number two or more.
    return m_pOwner->CountComponents(NavalKind::FromCode(NavalKind::kScrew)) >= 2 &&
           m_pOwner->CountComponents(NavalKind::FromCode(NavalKind::kMachineSection)) >= 2;
}

bool CNavalBaseControl::NeedEngineTurn(float fAngle, float fSpeed) const
{
    if (!CanSteerByEngines())
        return false;
    return (fAngle > 0.34906587f && m_fCurrMaximumSpeed < 3.0f) || GetTurnSpeed(fAngle) > fSpeed;
}

float CNavalBaseControl::GetSpeedToNode(float d, float t) const
{
    // A deadline that has passed, or is almost due, asks for 100, which SteerToNode then clamps to
    // the current maximum.
    float v = t > 0.001f ? d / t : 100.0f;
    const int32_t eType = GetNavalType();
    if (m_bLandDanger && eType != NAVAL_TYPE_TRAWLER && eType != NAVAL_TYPE_CUTTER)
        v = std::min(v, 7.0f);
    // Only the last node is slowed for. With stop distance 200 and maximum 20, the speed is 5 at
    // 100 and would be 1.25 at 50, where the floor of 3 takes over. Inside 20 it is zero.
    if (m_dWayNodes.GetSize() == 1) {
        const float s = StopDistance();
        if (s > d)
            v = std::max(3.0f, m_fCurrMaximumSpeed * (d / s) * (d / s));
        if (d < 20.0f)
            v = 0.0f;
    }
    return v;
}

void CNavalBaseControl::UpdateMoveType(const WayNode& node)
{
    // Arrival holds until something else resets the type, as AddWayNode and MoveToPoint do.
    if (m_eMoveType == kMoveArrived)
        return;
    if (m_eMoveType == kMoveTurnOnSpot) {
        m_fRotatingTimeLast = 0.0f;
        m_eMoveType = kMoveNormal;
    }
    const uint32_t n = m_dWayNodes.GetSize();
    // With more nodes to come, an exact first node suppresses arrival, so the ship cannot finish
    // early by passing near the route's end.
    if (n > 0 && !(n > 1 && m_dWayNodes[0].m_eState == WayNode::kExact)) {
        const float3& last = m_dWayNodes[n - 1].m_vPosition;
        if (IsPointReached(float2(last.x, last.z), node.m_fMaxError))
            m_eMoveType = kMoveArrived;
    }
    if (m_eMoveType == kMoveNormal && m_bSnakeMode && !m_bReversMode && Length(m_vObstaclesInfluence) < 0.1f)
        m_eMoveType = kMoveSnake;
    else if (!m_bSnakeMode && m_eMoveType == kMoveSnake)
        m_eMoveType = kMoveNormal;
    // Runs last, so it overrides even an arrival found just above. When CanReverse refuses, the
    // type stays as it was.
    if (m_bObstacleNear || m_bReverseToPoint) {
        if (CanReverse(false))
            m_eMoveType = kMoveAstern;
    } else if (m_eMoveType == kMoveAstern) {
        m_eMoveType = kMoveNormal;
    }
}

// One steering step. True tells FollowWayNodes that the node is finished and may be removed; that
// covers reached, blocked and stopped alike.
bool CNavalBaseControl::SteerToNode(const WayNode& node)
{
    if (!m_pOwner)
        return false;
    const float3 p = m_pOwner->GetPosition();
    const float3 f = m_pOwner->GetDirection();
    const float sv = SignedSpeed(m_pOwner->GetVelocity(), f);
    const float fNow = CurrentFrame().fGameTime;
    const float3 d = node.m_vPosition - p;
    const float fDist = Length(d);
    // Too close to have a direction; dividing by fDist below would fail. The negated test also
    // catches NaN.
    if (!(fDist >= 0.01f)) {
        m_vWaitingDir = node.m_vDirection;
        return true;
    }
    float3 u = d * (1.0f / fDist);
    float a = GetHeadingError(u);
    m_bReverseToPoint = false;

    // A point too close to turn to is passed on the present course (or
    // reached astern when it lies nearly dead astern).
    const auto* pAI = dynamic_cast<const INavalAIAccess*>(m_pOwner->GetAI());
    const int32_t eBehaviour = pAI ? pAI->GetBehaviour() : 0;
    if ((m_eMoveType == kMoveNormal || m_eMoveType == kMoveAstern || m_eMoveType == kMoveSnake) &&
        node.m_eState != WayNode::kIntermediate &&
        (eBehaviour == INavalAIAccess::kBehaviourWaypoints || eBehaviour == INavalAIAccess::kBehaviourMoveToPoint) &&
        fDist <= GetTurnSpeed(a) && !m_bLandDanger && !m_pOwner->GetAI()->IsUnarmed()) {
        auto* pMachine = static_cast<CNavalMachineSection*>(
            m_pOwner->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
        // Backing must beat turning: the capped turn figure times the reverse ratio has to exceed
        // the figure for the angle left when going astern, and the node must lie within about 29
        // degrees of dead astern. At 20 degrees off astern the ratio must exceed 0.22.
        if (CanReverse(true) && pMachine &&
            std::fabs(pMachine->GetReverseRatio()) * GetTurnSpeed(a) > GetTurnSpeed(kPi - std::fabs(a)) &&
            Dot(u, f) < -0.875f) {
            m_bReverseToPoint = true;
        } else if (m_eMoveType == kMoveNormal) {
            // Replacing both the direction and the error keeps the ship on its present course.
            u = f;
            a = 0.0f;
        }
    }

    // Comes before UpdateMoveType, which reads the influence to decide whether the ship may snake.
    const bool bBlocked = ComputeObstacleInfluence(&node.m_vPosition);
    m_vResultTargetDirection = m_vObstaclesInfluence + u;
    const float h0 = Heading(f), h1 = Heading(m_vResultTargetDirection);
    UpdateMoveType(node);

    switch (m_eMoveType) {
    case kMoveNormal:
    case kMoveAstern: {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        const float s = std::clamp(GetSpeedToNode(fDist, node.m_fTime - fNow), 0.0f, std::max(0.0f, m_fCurrMaximumSpeed));
        m_fResultTargetSpeed = m_eMoveType == kMoveAstern ? -s : s;
        const float2 powers = ComputeEnginePowers(sv, m_fResultTargetSpeed, a * std::fabs(sv) / fDist);
        SetEnginePowers(powers.x, powers.y);
        m_fRuddersAngle = GetRudderCommand(a);
        // Going astern the rudder works the other way round, so the command is flipped and held to
        // 0.6. Backing to a point keeps it unflipped.
        if (sv < 0.0f && !m_bReverseToPoint)
            m_fRuddersAngle = -std::clamp(m_fRuddersAngle, -0.6f, 0.6f);
        break;
    }
    case kMoveSnake: {
        const float s = std::clamp(GetSpeedToNode(fDist, node.m_fTime - fNow), 0.0f, std::max(0.0f, m_fCurrMaximumSpeed));
        m_fResultTargetSpeed = s;
        const float2 powers = ComputeEnginePowers(sv, s, 0.0f);
        SetEnginePowers(powers.x, powers.y);
        const float fSide = m_fSnakePhase < 0.0f ? -1.0f : 1.0f;
        // Aims to one side of the resulting course. At strength 1 the error starts at 45; once the
        // ship is more than 25 degrees off course it is below 20, the phase flips and the error
        // becomes about -70.
        const float e = WrapAngle(fSide * m_fSnakeStrength * 45.0f * kDegree + h1 - h0);
        m_fRuddersAngle = GetRudderCommand(e);
        if (std::fabs(e) < 20.0f * kDegree)
            m_fSnakePhase = -m_fSnakePhase;
        break;
    }
    case kMoveArrived:
        if (std::fabs(sv) <= 0.5f) {
            m_vWaitingDir = node.m_vDirection;
            return true;
        }
        // Brakes with the engines against the motion until the speed is down to 0.5; only then
        // does the node count as finished.
        SetEnginePowers(sv > 0.0f ? -1.0f : 1.0f, sv > 0.0f ? -1.0f : 1.0f);
        break;
    default: break;
    }
    if (bBlocked || IsPointReached(float2(node.m_vPosition.x, node.m_vPosition.z), node.m_fMaxError)) {
        m_vWaitingDir = node.m_vDirection;
        return true;
    }
    return false;
}

void CNavalBaseControl::HoldPosition()
{
    if (!m_pOwner)
        return;
    const float3 f = m_pOwner->GetDirection();
    const float sv = Dot(m_pOwner->GetVelocity(), f);
    const float e = m_pOwner->GetMaxPhysicalSpeed();
    m_fResultTargetSpeed = 0.0f;
    float fThreshold = 0.5f;
    const auto kMachine = NavalKind::FromCode(NavalKind::kMachineSection);
    const float fAverage = m_pOwner->GetComponentsAverageMaxHP(kMachine);
    // When the weakest machine section is below 90 percent of the average maximum, the ship drifts
    // instead of braking: with top speed 30 the threshold rises to 12.
    if (fAverage > 0.0f && m_pOwner->GetComponentsMinHP(kMachine) / fAverage < 0.9f)
        fThreshold = 0.4f * e;
    if (std::fabs(sv) < fThreshold) {
        SetEnginePowers(0.0f, 0.0f);
        return;
    }
    // Fast ships coast through the last 5 rather than reversing their engines.
    if (e > 27.0f && std::fabs(sv) < 5.0f) {
        SetEnginePowers(0.0f, 0.0f);
    } else {
        const float2 powers = ComputeEnginePowers(sv, 0.0f, 0.0f);
        SetEnginePowers(powers.x, powers.y);
    }
    // While there is still way on, the ship steers clear of obstacles along its present heading;
    // slower, the rudder is centred.
    if (std::fabs(sv) > 3.0f) {
        ComputeObstacleInfluence(nullptr);
        m_vResultTargetDirection = m_vObstaclesInfluence + f;
        m_fRuddersAngle = GetRudderCommand(GetHeadingError(m_vResultTargetDirection));
    } else {
        m_fRuddersAngle = 0.0f;
    }
    // Overrides the rudder just computed: with no collision expected within 60 there is nothing to
    // steer around.
    if (m_fMinCollisionTime > 60.0f)
        m_fRuddersAngle = 0.0f;
}

} // namespace NAI
