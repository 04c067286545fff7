/*
 * Before each physics step of the hull, adds a torque that turns its bow axis, its beam axis or
 * both towards the horizontal. SetStabilization picks the axes by flags, and with no flag set
 * nothing is added. TorqueFor sums the torques in world space and then turns the sum into the
 * hull's own frame, which is why ApplyTorque hands it over as a local torque.
 */
#include "naval/CSubmarineStabilizator.h"

#include "edax/RecordField.h"
#include "naval/CSubmarine.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

namespace stabilizator {

// The torque that turns an axis towards its level image.
float3 LevelAxis(const float3& a, float k)
{
    // For a unit axis the result's length is k times the sine of its tilt: a = (0, 0.6, 0.8) gives
    // h = (0, 0, 1) and a torque of 0.6 k about x. A vertical axis has no level image; the floor
    // avoids a division by zero and the torque comes out zero.
    const float fLength = std::sqrt(a.x * a.x + a.z * a.z);
    const float3 h = float3{a.x, 0.0f, a.z} * (1.0f / std::max(fLength, 1e-20f));
    return Cross(a, h) * k;
}

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace stabilizator

const char CSubmarineStabilizator::TYPEID[] = "CSubmarineStabilizator::TYPEID";

CSubmarineStabilizator::CSubmarineStabilizator(CNavalObject* pOwner) : CNavalFormalComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CSubmarineStabilizator::~CSubmarineStabilizator()
{
    m_connForce.disconnect();
}

void CSubmarineStabilizator::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, torque_coefficient, "torque_coefficient");
    if (!std::isfinite(torque_coefficient))
        torque_coefficient = 0.0f;
}

void CSubmarineStabilizator::AttachToOwner()
{
    CNavalFormalComponent::AttachToOwner();
    // Assigning a new connection does not cut the old one, so a second attach would otherwise
    // apply the torque twice.
    m_connForce.disconnect();
    if (CPhysActor* pHull = CSubmarine::PartHull(m_pOwner, m_bDisabled))
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CSubmarineStabilizator::ApplyTorque));
}

float3 CSubmarineStabilizator::TorqueFor(const float4x3& mxPose, const float3& vcInertia) const
{
    const float3 r0 = mxPose.Row(0);
    const float3 r1 = mxPose.Row(1);
    const float3 r2 = mxPose.Row(2);
    float3 T{};
    if (m_dwFlags & kLevelBow)
        T = T + stabilizator::LevelAxis(r2, torque_coefficient);
    if (m_dwFlags & kLevelBeam)
        T = T + stabilizator::LevelAxis(r0, torque_coefficient);
    // The rows are the hull's axes in the world, so each dot product is the torque about one of
    // them, scaled by the inertia about that same axis.
    return float3{Dot(r0, T) * vcInertia.x, Dot(r1, T) * vcInertia.y, Dot(r2, T) * vcInertia.z};
}

void CSubmarineStabilizator::ApplyTorque(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (m_bDisabled || !pActor || m_dwFlags == 0 || pActor->IsImmovable())
        return;
    const float3 T = TorqueFor(pActor->GetGlobalPoseSDK(), pActor->GetMassSpaceInertiaTensor());
    if (stabilizator::IsFinite(T))
        pActor->AddLocalTorque(T);
}
