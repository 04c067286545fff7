/*
 * Makes a depth rudder blade push on the hull as water flows against it. Loading derives the
 * plate's size and creates the blade's mesh; attaching finds the section that turns the blade and
 * connects ApplyForce to the hull's pre-step signal. Each step places the blade from the hull's
 * pose and the section's angle, asks the buoyancy solver how much of it is wet, and applies the
 * resulting lift. Update shows the mesh in the same pose that the force uses.
 */
#include "naval/CSubmarineDepthRudder.h"

#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CSubmarine.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace depthrudder {

float SignOf(float f)
{
    // Zero counts as positive, so an axis left at 0 still gives a plate with a size.
    return f < 0.0f ? -1.0f : 1.0f;
}

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace depthrudder

const char CSubmarineDepthRudder::TYPEID[] = "CSubmarineDepthRudder::TYPEID";

CSubmarineDepthRudder::CSubmarineDepthRudder(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CSubmarineDepthRudder::~CSubmarineDepthRudder()
{
    m_connForce.disconnect();
}

void CSubmarineDepthRudder::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, square, "square");
    RecordField(ar, shape_k, "shape_k");
    RecordField(ar, mesh, "mesh");
    RecordField(ar, ani, "ani");
    RecordField(ar, rool_section, "rool_section");
    RecordField(ar, axis_direction, "axis_direction");
    RecordField(ar, invert, "invert");
}

void CSubmarineDepthRudder::SetPlate(float fSquare, float fShapeK)
{
    square = std::isfinite(fSquare) && fSquare > 0.0f ? fSquare : 0.0f;
    shape_k = std::isfinite(fShapeK) ? fShapeK : 0.0f;
    // The sides are chosen so that the triangle built from them has the area square: for 4 they
    // are 2 and 4, and half their product is 4 again.
    m_fPlateWidth = std::sqrt(square);
    m_fPlateLength = 2.0f * std::sqrt(square);
}

void CSubmarineDepthRudder::ReleaseBlade()
{
    if (m_pBlade)
        m_pBlade->Release();
    m_pBlade = nullptr;
}

void CSubmarineDepthRudder::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    // The plate's sides are derived values, so they are worked out only after the record has been
    // read.
    SetPlate(square, shape_k);
    axis_direction = float3{depthrudder::SignOf(axis_direction.x), depthrudder::SignOf(axis_direction.y), depthrudder::SignOf(axis_direction.z)};
    ReleaseBlade();
    m_pBlade = mesh.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(mesh));
    if (m_pBlade)
        AttachChild(m_pBlade);
    const CSceneObject* pBladeMesh = m_pBlade ? m_pBlade->GetMesh() : nullptr;
    // An index of -1 means no animation; BladeFrame then uses the mount alone and Update leaves
    // the mesh as it is.
    m_iAnimation = pBladeMesh && !ani.IsEmpty() ? pBladeMesh->FindAnimation(ani) : -1;
    m_nLastNode =
        pBladeMesh && pBladeMesh->GetNodeCount() > 0 ? static_cast<int>(pBladeMesh->GetNodeCount()) - 1 : -1;
}

void CSubmarineDepthRudder::ForgetComponent(const CNavalComponent& gone)
{
    // The section belongs to the vessel and may go first; without it GetBladePose works from a
    // share of 0.
    if (m_pSection == &gone)
        m_pSection = nullptr;
}

void CSubmarineDepthRudder::AttachToOwner()
{
    m_connForce.disconnect();
    m_pSection = nullptr;
    if (!m_pOwner)
        return;
    // A blade on a hull part the vessel lacks is left off (logged there).
    if (!m_pOwner->AttachToHullPart(*this, m_dwHullPart, m_sLocator)) {
        m_bDisabled = true;
        return;
    }
    GetLocalBounds(m_cachedBounds);
    m_pSection = dynamic_cast<CNavalRoolSection*>(m_pOwner->FindComponentByName(rool_section));
    // Taken after the blade has been hung on its hull part, since the mount depends on where it
    // hangs.
    m_mxMount = m_pOwner->GetOwnerSpaceTransform(*this);
    if (CPhysActor* pHull = CSubmarine::PartHull(m_pOwner, m_bDisabled))
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CSubmarineDepthRudder::ApplyForce));
}

float CSubmarineDepthRudder::GetBladePose() const
{
    float t = 0.0f;
    if (m_pSection) {
        const float fRange = m_pSection->GetMaxAngle() - m_pSection->GetMinAngle();
        // A section without a range holds the blade at its start pose.
        if (!(std::fabs(fRange) > 1e-6f))
            return kStartPose;
        // The angle becomes a share of the section's range: with limits of -20 and 20, an angle of
        // 10 gives 30 / 40 = 0.75, or 0.25 when inverted.
        t = (m_pSection->GetAngle() - m_pSection->GetMinAngle()) / fRange;
    }
    if (invert)
        t = 1.0f - t;
    return std::isfinite(t) ? std::max(t, kStartPose) : kStartPose;
}

float4x3 CSubmarineDepthRudder::BladeFrame(const float4x3& mxActorPose)
{
    // The left matrix applies first: from the blade's mount to the vessel's space, then by the
    // hull's pose to the world.
    const float4x3 mxFrame = m_mxMount * mxActorPose;
    if (!m_pBlade || m_iAnimation < 0 || m_nLastNode < 0)
        return mxFrame;
    // The animation's last node carries the plate, so its pose at the current share goes in front
    // of the mount.
    return m_pBlade->GetNodeMatrixAtPose(m_nLastNode, GetBladePose(), nullptr, m_iAnimation) * mxFrame;
}

void CSubmarineDepthRudder::PlateTriangle(const float4x3& mxBlade, float3& p0, float3& p1, float3& p2) const
{
    p0 = TransformPoint(float3{}, mxBlade);
    // The signs in axis_direction mirror the plate to either side of its origin without changing
    // its area.
    p1 = TransformPoint(float3{m_fPlateWidth * axis_direction.x, 0.0f, 0.0f}, mxBlade);
    p2 = TransformPoint(float3{0.0f, 0.0f, -m_fPlateLength * axis_direction.z}, mxBlade);
}

float3 CSubmarineDepthRudder::Lift(const float4x3& mxBlade, const float3& vVelocity, float fWet) const
{
    const float fSpeed = std::sqrt(LengthSq(vVelocity));
    // The negated test also catches a NaN speed, and a speed near 0 would spoil the division
    // below.
    if (fWet == 0.0f || !(fSpeed >= 1e-6f) || !std::isfinite(fSpeed))
        return float3{};
    const float3 n = TransformDirection(float3{0.0f, 1.0f, 0.0f}, mxBlade);
    const float fAcross = Dot(n, vVelocity * (1.0f / fSpeed));
    // The force runs along the plate's normal, against the flow through it, and grows with the
    // square of the speed; motion along the plate gives none. With a share across of 0.2, a speed
    // of 5, a fully wet plate of 4 and a shape_k of 100, it is -0.2 * 25 * 4 * 100 = -2000 along
    // the normal.
    const float3 F = n * (-fAcross * fSpeed * fSpeed * fWet * square * shape_k);
    return depthrudder::IsFinite(F) ? F : float3{};
}

void CSubmarineDepthRudder::ApplyForce(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (m_bDisabled || !pActor)
        return;
    const float4x3 mxBlade = BladeFrame(pActor->GetGlobalPoseSDK());
    float3 p0, p1, p2;
    PlateTriangle(mxBlade, p0, p1, p2);
    CBuoyancySolver* pSolver = PhysicsAPI::Instance().GetBuoyancySolver();
    float3 vWet{};
    // Without a solver the blade counts as dry and Lift returns zero.
    const float fWet = pSolver ? pSolver->GetTriangleSubmersion(p0, p1, p2, vWet) : 0.0f;
    // The velocity is taken at the blade's own origin, so the hull's turning counts as well as its
    // travel.
    const float3 F = Lift(mxBlade, pActor->GetPointVelocity(p0), fWet);
    if (LengthSq(F) > 0.0f)
        pActor->AddForceAtPos(F, p0);
}

bool CSubmarineDepthRudder::Update(const float4x3& mParentWorld)
{
    // The blade is drawn as the section holds it.
    if (m_pBlade && m_iAnimation >= 0)
        m_pBlade->SetAnimationPosition(GetBladePose(), nullptr, m_iAnimation);
    return CNavalInteractiveComponent::Update(mParentWorld);
}
