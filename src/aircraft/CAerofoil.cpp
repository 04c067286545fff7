/*
 * Combines a wing's loaded coefficient and area into one lift factor, then adds lift at the
 * pressure centre after the base plane has applied its drag.
 */
#include "aircraft/CAerofoil.h"

#include "aircraft/CAirPlanePart.h"
#include "edax/MemberKey.h"
#include "physics/PhysActor.h"

#include <cmath>

void CAerofoil::Transfer(EdaxArchive& ar)
{
    CPlane::Transfer(ar);
    MemberField(ar, m_fLiftCoefficient, "m_fLiftCoefficient");
}

void CAerofoil::LoadXml(XmlDocument& doc)
{
    CPlane::LoadXml(doc);
    m_fLiftFactor = m_fLiftCoefficient * m_fArea;
    if (!std::isfinite(m_fLiftFactor))
        m_fLiftFactor = 0.0f;
}

void CAerofoil::ApplyForces(const float4x3& mxActorPose)
{
    CPhysActor* pActor = ForcedActor();
    float3 v;
    if (!pActor || !ApplyDrag(*pActor, mxActorPose, v) || m_pPart->IsDestroyed())
        return;
    // Air from behind gives no lift.
    const float a = Dot(m_vcPlaneFront, v);
    // Written as a negated test so that a speed that is not a number also ends here.
    if (!(a > 0.0f))
        return;
    // Lift grows with the square of the forward air speed: with a factor of 2, speed 10 gives 200
    // and speed 20 gives 800.
    if (!pActor->IsKinematic())
        pActor->AddLocalForceAtLocalPos(m_vcPlaneNormal * (a * a * m_fLiftFactor), m_vcPressureCenter);
}

void CAerofoil::OnMassChanged(float fMass, const float3& vcCenter)
{
    (void)fMass;
    m_vcPressureCenter.y = vcCenter.y;
    m_vcPressureCenter.z = vcCenter.z;
}
