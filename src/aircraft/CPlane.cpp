/*
 * Gives a flat surface of a part its drag. Loading normalises the axes and works out one drag
 * factor; each force step then takes the velocity at the pressure centre, keeps its share along
 * the normal and pushes against it. The actor check and the drag step are separate, so a derived
 * surface can reuse them and add forces of its own.
 */
#include "aircraft/CPlane.h"

#include "aircraft/AirDrag.h"
#include "aircraft/CAirPlanePart.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "physics/PhysActor.h"

#include <cmath>

void CPlane::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_vcPressureCenter, "m_vcPressureCenter");
    MemberField(ar, m_vcPlaneNormal, "m_vcPlaneNormal");
    MemberField(ar, m_vcPlaneFront, "m_vcPlaneFront");
    MemberField(ar, m_fArea, "m_fArea");
    MemberField(ar, m_fDragCoefficient, "m_fDragCoefficient");
}

bool CPlane::MakeUnit(float3& v) noexcept
{
    // The test comes before the division by the length, so a zero or invalid vector ends as zero
    // and never as NaN.
    if (!IsValidFloat3(v) || (std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f)) {
        v = {};
        return false;
    }
    v = v * (1.0f / std::sqrt(LengthSq(v)));
    return true;
}

void CPlane::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    const bool bNormal = MakeUnit(m_vcPlaneNormal);
    const bool bFront = MakeUnit(m_vcPlaneFront);
    m_bDisabled = !bNormal || !bFront;
    if (m_bDisabled)
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                               "Airplane surface '%s': no plane normal or front; the surface is left out",
                               GetName().c_str());
    m_fDragFactor = m_fArea * m_fDragCoefficient;
    if (!std::isfinite(m_fDragFactor))
        m_fDragFactor = 0.0f;
}

CPhysActor* CPlane::ForcedActor() const
{
    if (m_bDisabled || !m_pPart)
        return nullptr;
    return m_pPart->GetActor();
}

bool CPlane::ApplyDrag(CPhysActor& actor, const float4x3& mxActorPose, float3& vcVelocity)
{
    vcVelocity = airdrag::InAxes(actor.GetLocalPointVelocity(m_vcPressureCenter), mxActorPose);
    const float vn = Dot(m_vcPlaneNormal, vcVelocity);
    // The negated comparison also catches NaN, which would otherwise reach the physics body.
    if (!(std::fabs(vn) <= kDivergedSpeed)) {
        m_pPart->OnAerodynamicsDiverged();
        return false;
    }
    // Drag grows with the square of the speed and opposes it: vn = 10 with factor 0.5 gives -50
    // along the normal, vn = -10 gives +50.
    const float3 vcDrag = m_vcPlaneNormal * (-vn * std::fabs(vn) * m_fDragFactor);
    if (!actor.IsKinematic())
        actor.AddLocalForceAtLocalPos(vcDrag, m_vcPressureCenter);
    return true;
}

void CPlane::ApplyForces(const float4x3& mxActorPose)
{
    float3 v;
    if (CPhysActor* pActor = ForcedActor())
        ApplyDrag(*pActor, mxActorPose, v);
}

void CPlane::OnMassChanged(float fMass, const float3& vcCenter)
{
    (void)fMass;
    // The z coordinate keeps its loaded value.
    m_vcPressureCenter.x = vcCenter.x;
    m_vcPressureCenter.y = vcCenter.y;
}
