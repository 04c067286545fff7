// The free-flight model and the controller's share of the main part's
// physics step.
#include "aircraft/SFlightController.h"

#include "aircraft/AirDrag.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "physics/PhysActor.h"

#include <cmath>

namespace {

// A mass or inertia component as a divisor: never closer to zero than
// this, keeping its sign.
float Divisor(float f)
{
    return std::copysign(std::max(std::fabs(f), 1e-20f), f);
}

float3 Divide(const float3& v, const float3& d)
{
    return {v.x / Divisor(d.x), v.y / Divisor(d.y), v.z / Divisor(d.z)};
}

float3 Finite(const float3& v)
{
    return IsValidFloat3(v) ? v : float3{};
}

} // namespace

void SFlightController::Step(float fStep)
{
    if (m_bFreeFlight)
        FreeFlightStep(fStep);
    else
        StepPath(fStep);
}

void SFlightController::FreeFlightStep(float dt)
{
    const SPlanePhysParams& p = PlaneParams();
    const float3& D = p.m_vcLinearDrugConstant;
    const float fMass = Divisor(m_fMass);
    // Drag, propulsion and lift, in the aircraft's axes.
    m_vcLinearDragAccel = airdrag::Quadratic(m_vcLocalVelocity, D) * (1.0f / fMass);
    // The inertia is guarded like the mass: an airframe without a body must
    // not throw the pose to infinity.
    m_vcAngularDragAccel = Divide(airdrag::Quadratic(m_vcAngularVelocity, p.m_vcAngularDrugConstant), m_vcInertia);
    m_vcLocalAccel.z = m_fThrust / fMass;
    if (m_vcLocalVelocity.z > 0.0f)
        m_vcLocalAccel.y = p.m_fLiftConstant * m_vcLocalVelocity.z * m_vcLocalVelocity.z / fMass;
    const float3 f = m_vcLinearDragAccel + m_vcLocalAccel;
    m_vcAccel = m_mxTransform.Row(0) * f.x + m_mxTransform.Row(1) * f.y + m_mxTransform.Row(2) * f.z;
    m_vcAccel.y -= kGravity;
    m_vcAngularAccel = m_vcAngularDragAccel + m_vcExtraAngularAccel + m_vcControlAccel;
    m_vcAngularVelocity = m_vcAngularVelocity + Divide(m_vcWobble, m_vcInertia);
    // A banked aircraft turns toward the lowered wing.
    m_vcAngularVelocity.y -= std::sin(m_fRoll) * p.m_fTurnCoefficient * dt;
    m_vcVelocity = m_vcVelocity + m_vcAccel * dt;
    m_vcAngularVelocity = m_vcAngularVelocity + m_vcAngularAccel * dt;
    m_vcPosition = m_vcPosition + m_vcVelocity * dt;
    m_fPitch += m_vcAngularVelocity.x * dt;
    m_fYaw += m_vcAngularVelocity.y * dt;
    m_fRoll += m_vcAngularVelocity.z * dt;
    EndStep();
}

bool SFlightController::Apply(float fStep)
{
    if (!m_pAirPlane)
        return false;
    CAirPlane::CPart* pMain = m_pAirPlane->GetMainPart();
    if (m_pAirPlane->GetFlightState() == FS_PHYSICAL) {
        ApplyPhysical();
        return false;
    }
    Step(fStep);
    if (!pMain)
        return false;
    pMain->SetTreePose(m_mxTransform);
    // A main part no longer kinematic under the controller: it falls.
    return !pMain->IsKinematic();
}

void SFlightController::ApplyPhysical()
{
    SyncWithActor();
    CAirPlane::CPart* pMain = m_pAirPlane->GetMainPart();
    CPhysActor* pActor = pMain ? pMain->GetActor() : nullptr;
    if (!pActor || pActor->IsKinematic())
        return;
    const SPlanePhysParams& p = PlaneParams();
    pActor->AddForceAtPos(Finite(m_vcPushForce), TransformPoint(m_vcPushPoint, m_mxTransform));
    const float3 vcDrag =
        Finite(airdrag::Quadratic(airdrag::InAxes(m_vcVelocity, m_mxTransform), p.m_vcLinearDrugConstant));
    if (LengthSq(vcDrag) > 0.0f)
        pActor->AddLocalForce(vcDrag);
    const float3 vcTorque =
        Finite(airdrag::Quadratic(airdrag::InAxes(m_vcAngularVelocity, m_mxTransform), p.m_vcAngularDrugConstant));
    if (LengthSq(vcTorque) > 0.0f)
        pActor->AddLocalTorque(vcTorque);
}
