/*
 * Pushes the hull sideways by the water pressing on a rudder blade. AttachToOwner finds the
 * steering gear by name and connects OnPhysicsStep to the hull actor. Each step poses the blade
 * from the gear's angle, updates its world transform, tests a triangle standing for the blade
 * against the water and applies the resulting force at the blade's origin. The transform must be
 * updated first, because the triangle and the force both read it.
 */
#include "naval/CNavalRudder.h"

#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

CNavalRudder::CNavalRudder(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner) {}

CNavalRudder::~CNavalRudder()
{
    // The hull actor's signal must not call into a rudder that is gone.
    m_connForce.disconnect();
}

CAbstract3DObject::TypeId CNavalRudder::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kRudder);
}

void CNavalRudder::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_square, "square");
    RecordField(ar, m_shapeK, "shape_k");
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sAni, "ani");
    RecordField(ar, m_depthRudder, "depth_rudder");
    RecordField(ar, m_sRoolSection, "rool_section");
}

bool CNavalRudder::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    pState->TransferFloat("m_square", &m_square);
    pState->TransferFloat("m_shapeK", &m_shapeK);
    pState->TransferFloat("m_Height", &m_Height);
    pState->TransferFloat("m_Length", &m_Length);
    const bool bSave = pState->GetDirection() == SaveLoadSystem::State::Save;
    for (auto [pszKey, pMatrix] : {std::pair{"m_ownerSpaceTransform", &m_ownerSpaceTransform},
                                   std::pair{"m_rudderTransform", &m_rudderTransform}}) {
        // Loading goes through a local matrix, so a key absent from the save leaves the current
        // transform untouched.
        float4x3 m;
        if (bSave)
            pState->SetMatrix(pszKey, *pMatrix);
        else if (pState->GetMatrix(pszKey, m))
            *pMatrix = m;
    }
    for (float* p : {&m_square, &m_shapeK, &m_Height, &m_Length})
        if (!std::isfinite(*p))
            *p = 0.0f;
    return true;
}

void CNavalRudder::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    for (float* p : {&m_square, &m_shapeK})
        if (!std::isfinite(*p) || *p < 0.0f)
            *p = 0.0f;
    // These sides give GetBladeTriangle a right triangle of area m_square: for 4 the length is 2,
    // the height 4, and half their product is 4 again.
    m_Length = std::sqrt(m_square);
    m_Height = 2.0f * std::sqrt(m_square);
    if (m_pMesh && !m_pMesh->GetParent())
        m_pMesh->Release();
    m_pMesh = m_sMesh.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    if (m_pMesh)
        AttachChild(m_pMesh);
    const CSceneObject* pBlade = m_pMesh ? m_pMesh->GetMesh() : nullptr;
    m_nAnimation = pBlade && !m_sAni.IsEmpty() ? pBlade->FindAnimation(m_sAni) : -1;
    m_nLastNode = pBlade && pBlade->GetNodeCount() > 0 ? static_cast<int>(pBlade->GetNodeCount()) - 1 : -1;
}

void CNavalRudder::AttachToOwner()
{
    CNavalInteractiveComponent::AttachToOwner();
    // The old gear and connection are cleared before the owner is checked, so a rudder without an
    // owner keeps neither, and attaching again does not apply the force twice.
    m_pRoolSection = nullptr;
    m_connForce.disconnect();
    if (!m_pOwner)
        return;
    m_pRoolSection = dynamic_cast<CNavalRoolSection*>(m_pOwner->FindComponentByName(m_sRoolSection));
    m_ownerSpaceTransform = m_pOwner->GetOwnerSpaceTransform(*this);
    if (CPhysActor* pHull = m_pOwner->GetHullActor())
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalRudder::OnPhysicsStep));
}

void CNavalRudder::ForgetComponent(const CNavalComponent& gone)
{
    // The gear is only borrowed. Without it the blade takes its start pose, and the force is no
    // longer held back by the gear's setting.
    if (m_pRoolSection == &gone)
        m_pRoolSection = nullptr;
}

float CNavalRudder::GetBladePosition() const
{
    if (!m_pRoolSection)
        return 0.000001f;
    const float fRange = m_pRoolSection->GetMaxAngle() - m_pRoolSection->GetMinAngle();
    // A gear without a range keeps the blade at its start pose.
    if (!(std::fabs(fRange) > 1e-6f))
        return 0.000001f;
    // Maps the gear's range onto the animation: with limits -35 and 35, an angle of 0 gives 0.5
    // and 17.5 gives 0.75. Swapped limits work too, as both differences change sign. The result is
    // floored just above 0 but has no upper limit.
    return std::max((m_pRoolSection->GetAngle() - m_pRoolSection->GetMinAngle()) / fRange, 0.000001f);
}

void CNavalRudder::UpdateRudderTransform(const float4x3& mxActorPose)
{
    if (m_pMesh && m_nAnimation >= 0)
        m_pMesh->SetAnimationPosition(GetBladePosition(), nullptr, m_nAnimation);
    if (m_pMesh && m_nLastNode >= 0) {
        // The blade's last node as posed, in the blade mesh's own frame.
        const float4x3 mxNode = m_pMesh->GetNodeMatrixAtPose(m_nLastNode, GetBladePosition(), nullptr, m_nAnimation);
        // Matrices apply from left to right: node to blade mesh, then to the owner's space, then
        // to the world by the hull's pose.
        m_rudderTransform = mxNode * m_ownerSpaceTransform * mxActorPose;
        return;
    }
    m_rudderTransform = m_ownerSpaceTransform * mxActorPose;
}

void CNavalRudder::GetBladeTriangle(float3& a, float3& b, float3& c, float3& vNormal) const
{
    const float3 O = m_rudderTransform.Translation();
    const float3 r0 = m_rudderTransform.Row(0);
    const float3 r1 = m_rudderTransform.Row(1);
    const float3 r2 = m_rudderTransform.Row(2);
    a = O;
    c = O - r2 * m_Height;
    // An ordinary rudder spans rows 1 and 2 with row 0 as its normal; a depth rudder spans rows 0
    // and 2 with row 1. ComputeForce picks its normal by the same rule, so the two must change
    // together.
    if (m_depthRudder == 0) {
        b = O - r1 * m_Length;
        vNormal = r0;
    } else {
        b = O + r0 * m_Length;
        vNormal = r1;
    }
}

bool CNavalRudder::ComputeForce(const float3& vVelocity, float fSubmerged, float3& vForce) const
{
    // A gear with a force direction set steers by other means, so the blade adds nothing.
    if (m_pRoolSection && m_pRoolSection->GetRotateForceDir() != 0)
        return false;
    // Submersion only switches the force on; its amount does not scale it.
    if (!(fSubmerged > 0.0f))
        return false;
    const float fSpeed = std::sqrt(LengthSq(vVelocity));
    if (!(fSpeed >= 0.000001f) || !std::isfinite(fSpeed))
        return false;
    const float3 u = vVelocity * (1.0f / fSpeed);
    float3 N = m_rudderTransform.Row(m_depthRudder == 0 ? 0 : 1);
    // The normal is turned to face against the motion, so the force always opposes the blade's
    // travel.
    if (Dot(N, u) > 0.0f)
        N = N * -1.0f;
    const float K = std::fabs(Dot(N, u));
    // K is the cosine between normal and motion, so water running along the blade gives no force.
    // With K 0.5, speed 10, square 2 and shape 3 the force is 0.5 * 100 * 2 * 3 = 300.
    vForce = N * (K * fSpeed * fSpeed * m_square * m_shapeK);
    return std::isfinite(vForce.x) && std::isfinite(vForce.y) && std::isfinite(vForce.z);
}

void CNavalRudder::OnPhysicsStep(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (!pActor)
        return;
    UpdateRudderTransform(pActor->GetGlobalPoseSDK());
    float3 a, b, c, vNormal;
    GetBladeTriangle(a, b, c, vNormal);
    CBuoyancySolver* pSolver = PhysicsAPI::Instance().GetBuoyancySolver();
    float3 vWet{};
    // Without a solver the blade counts as dry and no force is applied.
    const float fSubmerged = pSolver ? pSolver->GetTriangleSubmersion(a, b, c, vWet) : 0.0f;
    const float3 O = m_rudderTransform.Translation();
    float3 vForce{};
    // The velocity is taken at the blade, so the hull's own rotation counts as well. Applying the
    // force at that point, not at the centre of mass, is what turns the vessel.
    if (ComputeForce(pActor->GetPointVelocity(O), fSubmerged, vForce))
        pActor->AddForceAtPos(vForce, O);
}
