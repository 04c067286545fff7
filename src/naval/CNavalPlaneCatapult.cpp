/*
 * Turns a catapult on its vessel, launches the plane it carries and swings back to rest. A state
 * field drives it: Shoot accepts an order at either end stop, Launch runs the delay and the
 * stroke, and Turn handles the swings. The turn is a signed position, positive to the left and
 * negative to the right, mapped onto one animation. The rail has to be measured on attaching to
 * the owner before a plane is attached, since the launch time is computed from it at that moment.
 */
#include "naval/CNavalPlaneCatapult.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/INavalCatapultPlane.h"
#include "naval/NavalFittingMesh.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/ScriptObjectSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const char CNavalPlaneCatapult::TYPEID[] = "CNavalPlaneCatapult::TYPEID";

namespace navalcatapult {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalPlaneCatapult(&owner);
}

// Turns NaN and infinity into 0, so that one bad number does not spread through positions and
// times.
float Finite(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace navalcatapult

void CNavalPlaneCatapult::RegisterKind()
{
    CNavalObject::RegisterItem("plane_catapult", &navalcatapult::Create);
}

CNavalPlaneCatapult::CNavalPlaneCatapult(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CNavalPlaneCatapult::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sRotationAni, "rotation_ani");
    RecordField(ar, m_sShootAni, "shoot_ani");
    RecordField(ar, m_sTipLocator, "tip_locator");
    RecordField(ar, m_sAirPlane, "air_plane");
    RecordField(ar, m_fLeftPos, "left_pos");
    RecordField(ar, m_fRightPos, "right_pos");
    RecordField(ar, m_fShootDelay, "shoot_delay");
    RecordField(ar, m_fInitAngle, "init_angle");
    RecordField(ar, m_fPlaneVelocityFraction, "plane_velocity_fraction");
    RecordField(ar, m_fRotationAcceleration, "rotation_acceleration");
    RecordField(ar, m_fRotationMaxSpeed, "rotation_max_speed");
}

void CNavalPlaneCatapult::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // Cleaned once here, so the turning and launching code can use these values without testing
    // them.
    for (float* p : {&m_fLeftPos, &m_fRightPos, &m_fShootDelay, &m_fInitAngle, &m_fPlaneVelocityFraction,
                     &m_fRotationAcceleration, &m_fRotationMaxSpeed})
        *p = navalcatapult::Finite(*p);
    // The tip and both animations are looked up in the mesh, so it has to be built first. Without
    // a mesh the tip is -1.
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
    m_nTip = m_pMesh ? m_pMesh->FindNode(m_sTipLocator) : -1;
    m_nRotationAni = FindFittingAnimation(m_pMesh, m_sRotationAni);
    m_nShootAni = FindFittingAnimation(m_pMesh, m_sShootAni);
}

void CNavalPlaneCatapult::AttachToOwner()
{
    CNavalInteractiveComponent::AttachToOwner();
    // Measured only for a catapult that names a plane and a shooting animation and has a mesh;
    // otherwise the rail length stays as it was.
    if (!m_sAirPlane.IsEmpty() && !m_sShootAni.IsEmpty() && m_pMesh)
        m_fRailLength = MeasureRail(*m_pMesh, m_nTip, m_nShootAni);
}

// Adds up the straight distances between the tip's places at poses 1.0, 0.8, 0.7 and so on down to
// 0.1, eight pieces in all. A tip moving evenly along 20 m gives 4 + 7 * 2 = 18.
float CNavalPlaneCatapult::MeasureRail(CGameObject& mesh, int nTip, int nShootAnimation)
{
    float fRail = 0.0f;
    float3 vcLast = mesh.GetNodeMatrixAtPose(nTip, 1.0f, nullptr, nShootAnimation).Translation();
    for (int n = 8; n >= 1; --n) {
        const float3 vc = mesh.GetNodeMatrixAtPose(nTip, float(n) * 0.1f, nullptr, nShootAnimation).Translation();
        fRail += std::sqrt(LengthSq(vc - vcLast));
        vcLast = vc;
    }
    return fRail;
}

// Time to cover the rail at constant speed: 18 m at 36 m/s take 0.5 s. A speed or length that is
// not finite gives 0 as well.
float CNavalPlaneCatapult::LaunchTime(float fRail, float fSpeed) noexcept
{
    // No speed to divide by: the launch ends at once.
    return fSpeed > 0.0f && std::isfinite(fSpeed) && std::isfinite(fRail) ? fRail / fSpeed : 0.0f;
}

// This and Plane look at the same held object through different interfaces, and both give null
// once the reference is empty.
CAbstractInteractiveObject* CNavalPlaneCatapult::GetPlane() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_plane.Get());
}

INavalCatapultPlane* CNavalPlaneCatapult::Plane() const
{
    return dynamic_cast<INavalCatapultPlane*>(m_plane.Get());
}

bool CNavalPlaneCatapult::AttachPlane(CAbstractInteractiveObject* pPlane)
{
    auto* pCarried = dynamic_cast<INavalCatapultPlane*>(pPlane);
    // Refused for an object without the catapult interface, and while another plane is still held.
    if (!pCarried || GetPlane())
        return false;
    m_plane.Reset(pPlane);
    if (m_pOwner)
        pPlane->SetRelation(m_pOwner->GetRelation());
    pCarried->ResetForCatapult();
    pCarried->BindToCarrier(m_pOwner, true);
    // The plane becomes a child of the root, not of the catapult, so it does not inherit the
    // catapult's motion; Update has to hand it the tip's transform on each frame.
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(pPlane);
    // A manual speed of 60 with a fraction of 0.6 gives a launch speed of 36. Speed and time are
    // fixed here and used later by Launch, so changing the fraction or the rail afterwards does
    // not affect this plane.
    m_fLaunchSpeed = navalcatapult::Finite(pCarried->GetManualSpeed() * m_fPlaneVelocityFraction);
    m_fLaunchTime = LaunchTime(m_fRailLength, m_fLaunchSpeed);
    return true;
}

// Accepted only at an end stop, so a second order during the delay or the stroke returns false. A
// plane is not required.
bool CNavalPlaneCatapult::Shoot()
{
    if (m_nState != kAtLeft && m_nState != kAtRight)
        return false;
    m_nState = kWaiting;
    return true;
}

// Turns the mesh by the initial angle, given in degrees, about the parent's own up axis; that axis
// and the position stay the same. At 90 degrees the cosine is 0 and the sine 1, so the new row 2
// is the parent's row 0 and the new row 0 is its row 2 negated.
void CNavalPlaneCatapult::PlaceMesh(const float4x3& mParentWorld)
{
    if (!m_pMesh)
        return;
    const float a = m_fInitAngle * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float3 r0 = mParentWorld.Row(0), r2 = mParentWorld.Row(2);
    m_pMesh->SetWorldMatrixRelative(float4x3(r0 * c - r2 * s, mParentWorld.Row(1), r0 * s + r2 * c,
                                             mParentWorld.Translation()));
}

bool CNavalPlaneCatapult::Update(const float4x3& mParentWorld)
{
    if (!CNavalInteractiveComponent::Update(mParentWorld))
        return false;
    // The mesh is placed before the tip is read, or the plane would trail the vessel by a frame.
    // The animation advances afterwards, so the tip still shows the pose set by the previous
    // update.
    PlaceMesh(mParentWorld);
    if (INavalCatapultPlane* pPlane = Plane(); pPlane && m_pMesh)
        pPlane->SetFlightTransform(m_pMesh->GetNodeMatrixShifted(m_nTip));
    const FrameValues& frame = CurrentFrame();
    Animate(frame.fGameTime - frame.fPrevGameTime);
    return true;
}

void CNavalPlaneCatapult::PoseRotation(float fPosition)
{
    // Stops far outside the turn's time line pose at its ends.
    fPosition = std::isnan(fPosition) ? 0.0f : std::clamp(fPosition, 0.0f, 1.0f);
    if (m_pMesh)
        m_pMesh->SetAnimationPosition(fPosition, nullptr, m_nRotationAni);
}

void CNavalPlaneCatapult::Animate(float dt)
{
    // Game time that jumps back or is not finite counts as no time passed, so timers and positions
    // do not run backwards.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    if (m_nState == kWaiting || m_nState == kLaunching)
        Launch(dt);
    else
        Turn(dt);
}

void CNavalPlaneCatapult::Turn(float dt)
{
    switch (m_nState) {
    // The acceleration always points back to 0: from 0.25 the speed turns negative, from -0.25
    // positive. The swing ends once position and speed share a sign, which means that the rest
    // position has been crossed.
    case kReturning:
        m_fTurnPosition += m_fTurnSpeed * dt;
        if ((m_fTurnSpeed > 0.0f && m_fTurnPosition > 0.0f) || (m_fTurnSpeed < 0.0f && m_fTurnPosition < 0.0f)) {
            m_fTurnSpeed = m_fTurnPosition = m_fShootPosition = 0.0f;
            m_nState = kIdle;
        }
        m_fTurnSpeed = std::clamp(m_fTurnSpeed - m_fRotationAcceleration * Sign(m_fTurnPosition) * dt,
                                  -m_fRotationMaxSpeed, m_fRotationMaxSpeed);
        // The right side uses the end of the time line: -0.25 is posed at 0.75. Position 0 takes
        // that branch too and is posed at 1.0.
        PoseRotation(m_fTurnPosition > 0.0f ? m_fTurnPosition : m_fTurnPosition + 1.0f);
        break;
    case kTurningLeft:
        m_fTurnSpeed = std::min(m_fTurnSpeed + m_fRotationAcceleration * dt, m_fRotationMaxSpeed);
        m_fTurnPosition += m_fTurnSpeed * dt;
        // An overshoot is cut back to the stop: from 0.24, a step of 0.02 reaches 0.26 and is set
        // to 0.25. The change of state ends this case, so the signal goes out once per swing.
        if (m_fTurnPosition > m_fLeftPos) {
            m_fTurnPosition = m_fLeftPos;
            m_fTurnSpeed = 0.0f;
            m_nState = kAtLeft;
            ScriptObjectSignals::Get().Emit(signalTurnOffToPython, this);
        }
        PoseRotation(m_fTurnPosition);
        break;
    case kTurningRight:
        // Mirror of the left swing: speed and position run negative, so the limits are a lower
        // speed bound and a position below m_fRightPos.
        m_fTurnSpeed = std::max(m_fTurnSpeed - m_fRotationAcceleration * dt, -m_fRotationMaxSpeed);
        m_fTurnPosition += m_fTurnSpeed * dt;
        if (m_fTurnPosition < m_fRightPos) {
            m_fTurnPosition = m_fRightPos;
            m_fTurnSpeed = 0.0f;
            m_nState = kAtRight;
            ScriptObjectSignals::Get().Emit(signalTurnOffToPython, this);
        }
        PoseRotation(m_fTurnPosition + 1.0f);
        break;
    default:
        break;
    }
}

void CNavalPlaneCatapult::Launch(float dt)
{
    INavalCatapultPlane* pPlane = Plane();
    // The plane is kept at full propulsion on each update of the delay. The stroke begins with the
    // next update, from a timer at 0; time beyond the delay is not carried over.
    if (m_nState == kWaiting) {
        if (pPlane)
            pPlane->SetFullPropulsion();
        m_fTimer += dt;
        if (m_fTimer > m_fShootDelay) {
            m_fTimer = 0.0f;
            m_nState = kLaunching;
        }
        return;
    }
    m_fTimer += dt;
    if (m_fTimer > m_fLaunchTime) {
        m_fTimer = 0.0f;
        m_fShootPosition = 0.0f;
        // Taken before the reference is dropped, because the script signal still needs the object.
        // It is null when the catapult fired without a plane.
        CAbstractInteractiveObject* pObject = GetPlane();
        if (pPlane) {
            // The plane is unbound from the vessel before it gets its launch speed and its patrol
            // order.
            pPlane->BindToCarrier(m_pOwner, false);
            pPlane->SetSpeed(m_fLaunchSpeed);
            pPlane->ClearFlightState();
            pPlane->Patrol(m_mxLocal.Translation());
        }
        m_nState = kReturning;
        ScriptObjectSignals::Get().Emit(signalShotOffToPython, pObject);
        signalShotOff.emit();
        // Let go only after both signals, so their handlers can still reach the plane through
        // GetPlane. For the same reason AttachPlane refuses a new plane from within them.
        m_plane.Reset(nullptr);
    }
    // A launch without time has no stroke to show: the pose stays at its start.
    m_fShootPosition = m_fLaunchTime > 0.0f ? m_fTimer / m_fLaunchTime : 0.0f;
    // The stroke's pose is the elapsed share of the launch time: 0.2 s of 0.5 s gives 0.4. After
    // the shot the timer is 0, which puts the mesh back at the start of the stroke.
    if (m_pMesh)
        m_pMesh->SetAnimationPosition(m_fShootPosition, nullptr, m_nShootAni);
}
