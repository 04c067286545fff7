#include "naval/CNavalScrew.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "edax/FieldName.h"
#include "edax/RecordField.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalWater.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterSeam.h"

#include <cmath>

namespace navalscrew {

constexpr float kDegToRad = 0.01745328f;

float FiniteOrZero(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

template <class T>
void BubbleField(EdaxArchive& ar, T& value, const char* pszMember)
{
    const StringA sKey = FieldNameToCaption(pszMember);
    transport(ar, value, sKey, sKey, EdaxFieldId(sKey.c_str()));
}

} // namespace navalscrew

void CNavalScrew::SBubbleEmy::Transfer(EdaxArchive& ar)
{
    using navalscrew::BubbleField;
    BubbleField(ar, m_sEmitter, "m_sEmitter");
    BubbleField(ar, m_sLocator, "m_sLocator");
    BubbleField(ar, m_fMinSpeed, "m_fMinSpeed");
    BubbleField(ar, m_fMaxSpeed, "m_fMaxSpeed");
    BubbleField(ar, m_fSpeedCoefficient, "m_fSpeedCoefficient");
}

void CNavalScrew::SBubbleEmy::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    m_fSpeedRange = m_fMaxSpeed - m_fMinSpeed;
}

CNavalScrew::CNavalScrew(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner) {}

CAbstract3DObject::TypeId CNavalScrew::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kScrew);
}

void CNavalScrew::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_square, "square");
    RecordField(ar, m_bInverseRotation, "inverse_rotation");
    RecordField(ar, m_angle, "angle");
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sMachineSection, "machine_section");
    RecordField(ar, m_sRoolSection, "rool_section");
    RecordField(ar, m_forceAtMaxAngle, "force_at_max_angle");
    RecordField(ar, m_horizAngle, "horiz_angle");
    RecordField(ar, m_horizTurnAngle, "horiz_turn_angle");
    RecordField(ar, static_cast<EdaxStruct&>(m_bubbleEmy), "bubble_emitter");
}

bool CNavalScrew::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    pState->TransferFloat("m_square", &m_square);
    pState->TransferFloat("m_angle", &m_angle);
    pState->TransferFloat("m_horizAngle", &m_horizAngle);
    if (pState->GetDirection() == SaveLoadSystem::State::Save) {
        pState->SetMatrix("m_ownerSpaceTransform", m_ownerSpaceTransform);
    } else {
        float4x3 m;
        if (pState->GetMatrix("m_ownerSpaceTransform", m))
            m_ownerSpaceTransform = m;
    }
    for (float* p : {&m_square, &m_angle, &m_horizAngle})
        *p = navalscrew::FiniteOrZero(*p);
    return true;
}

void CNavalScrew::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    for (float* p : {&m_square, &m_angle, &m_horizAngle, &m_horizTurnAngle, &m_forceAtMaxAngle})
        *p = navalscrew::FiniteOrZero(*p);
    m_angle -= std::trunc(m_angle / 360.0f) * 360.0f;
    if (m_horizTurnAngle == 0.0f)
        m_horizTurnAngle = m_horizAngle;
}

void CNavalScrew::AttachToOwner()
{
    CNavalInteractiveComponent::AttachToOwner();
    m_pMachineSection = nullptr;
    m_pRoolSection = nullptr;
    m_connForce.disconnect();
    if (!m_pOwner)
        return;
    m_pMachineSection = dynamic_cast<CNavalMachineSection*>(m_pOwner->FindComponentByName(m_sMachineSection));
    m_pRoolSection = dynamic_cast<CNavalRoolSection*>(m_pOwner->FindComponentByName(m_sRoolSection));
    m_ownerSpaceTransform = m_pOwner->GetOwnerSpaceTransform(*this);
    if (CPhysActor* pHull = m_pOwner->GetHullActor())
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalScrew::OnPhysicsStep));
}

bool CNavalScrew::ComputeThrust(const float4x3& mxActorPose, float fWaterHeight, float3& vForce, float3& vPoint) const
{
    const float n = m_pMachineSection ? m_pMachineSection->GetSpeed() / 60.0f : 0.0f;
    float4x3 frame = m_ownerSpaceTransform;
    if (m_horizAngle != 0.0f) {
        const float c = std::cos(m_horizAngle * navalscrew::kDegToRad);
        const float s = std::sin(m_horizAngle * navalscrew::kDegToRad);
        const float3 r1 = frame.Row(1);
        const float3 r2 = frame.Row(2);
        frame.SetRow(1, r1 * c + r2 * s);
        frame.SetRow(2, r2 * c - r1 * s);
    }
    const float4x3 world = frame * mxActorPose;
    vPoint = world.Translation();
    const float3 D = world.Row(2);
    if (!(fWaterHeight > vPoint.y + 0.2f))
        return false;
    float3 F = D * (kThrustFactor * m_square * n);
    const float fLengthSq = LengthSq(F);
    if (!(fLengthSq > 0.000002f))
        return false;
    if (m_pRoolSection && m_pRoolSection->GetRotateForceDir() != 0) {
        const float fMax = m_pRoolSection->GetMaxAngle();
        // A gear without a range gives no deflection.
        const float ratio = std::fabs(fMax) > 1e-6f ? m_pRoolSection->GetAngle() / fMax : 0.0f;
        const float tilt = n < 0.0f ? 0.0f : (m_horizTurnAngle - m_horizAngle) * ratio * ratio;
        const float yaw = std::fabs(fMax) > 1e-6f ? m_pRoolSection->GetAngle() * 0.8f : 0.0f;
        const float3 Fd = Transform(Transform(F, MatrixRotationX3x3(tilt * navalscrew::kDegToRad)),
                                    MatrixRotationY3x3(yaw * navalscrew::kDegToRad));
        const float J = std::fabs(Dot(Fd * (1.0f / std::sqrt(fLengthSq)), D));
        F = Fd * (J + (1.0f - J) * m_forceAtMaxAngle);
    }
    vForce = F;
    return std::isfinite(F.x) && std::isfinite(F.y) && std::isfinite(F.z);
}

void CNavalScrew::OnPhysicsStep(CPhysActor* pActor, float fStep)
{
    if (!pActor || !(fStep > 0.0f))
        return;
    if (m_pMachineSection) {
        const float fTurn = m_pMachineSection->GetEngineSetting() / 60.0f * fStep * 360.0f;
        m_angle += m_bInverseRotation ? -fTurn : fTurn;
        m_angle = navalscrew::FiniteOrZero(m_angle - std::trunc(m_angle / 360.0f) * 360.0f);
    }
    // The step's published copy of the sea, never the live one: with the
    // multicore scheduler the main thread changes the sea meanwhile.
    const float4x3 pose = pActor->GetGlobalPoseSDK();
    float3 vForce{};
    float3 vPoint{};
    const float3 vProbe = (m_ownerSpaceTransform * pose).Translation();
    if (ComputeThrust(pose, NavalWaterHeightInStep(vProbe.x, vProbe.z), vForce, vPoint))
        pActor->AddForceAtPos(vForce, vPoint);
}

bool CNavalScrew::Update(const float4x3& mParentWorld)
{
    if (m_pMachineSection) {
        float v = m_pMachineSection->GetEngineSetting() / 60.0f;
        v = std::fmax(-kMaxVisualTurn, std::fmin(kMaxVisualTurn, navalscrew::FiniteOrZero(v)));
        const int nTurn = static_cast<int>(CurrentFrame().fStep * v * 180.0f);
        m_nVisualAngle = (m_nVisualAngle + nTurn) % 360;
    }
    return CNavalInteractiveComponent::Update(mParentWorld);
}
