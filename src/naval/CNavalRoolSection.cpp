/*
 * Moves a steering angle towards a target at a limited rate. SetTargetAngle only stores the
 * clamped target; OnPhysicsStep, connected when the owner is attached, does the moving, and other
 * components read the result through GetAngle. Both ways of loading replace broken numbers with 0,
 * since a NaN angle would never recover by stepping.
 */
#include "naval/CNavalRoolSection.h"

#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"

#include <algorithm>
#include <cmath>

CNavalRoolSection::CNavalRoolSection(CNavalObject* pOwner) : CNavalFormalComponent(pOwner) {}

CAbstract3DObject::TypeId CNavalRoolSection::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kRoolSection);
}

void CNavalRoolSection::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, m_rotationSpeed, "rotation_speed");
    RecordField(ar, m_minAngle, "min_angle");
    RecordField(ar, m_maxAngle, "max_angle");
    RecordField(ar, m_angle, "angle");
    RecordField(ar, m_targetAngle, "target_angle");
    RecordField(ar, m_rotateForceDir, "rotate_force_dir");
    for (float* p : {&m_rotationSpeed, &m_minAngle, &m_maxAngle, &m_angle, &m_targetAngle})
        if (!std::isfinite(*p))
            *p = 0.0f;
}

bool CNavalRoolSection::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalFormalComponent::TransferState(pState))
        return false;
    pState->TransferFloat("m_rotationSpeed", &m_rotationSpeed);
    pState->TransferFloat("m_minAngle", &m_minAngle);
    pState->TransferFloat("m_maxAngle", &m_maxAngle);
    pState->TransferInt("m_bForbidRool", &m_bForbidRool);
    pState->TransferFloat("m_angle", &m_angle);
    pState->TransferFloat("m_targetAngle", &m_targetAngle);
    for (float* p : {&m_rotationSpeed, &m_minAngle, &m_maxAngle, &m_angle, &m_targetAngle})
        if (!std::isfinite(*p))
            *p = 0.0f;
    return true;
}

bool CNavalRoolSection::Update(const float4x3& mParentWorld)
{
    // The gear lives in the physics step only.
    (void)mParentWorld;
    return true;
}

void CNavalRoolSection::OnOwnerAttached()
{
    // Dropping the old connection first keeps a repeated attach from stepping the gear twice per
    // physics step.
    m_connPhysicsStep.disconnect();
    m_connPhysicsStep = PhysicsAPI::Instance().m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalRoolSection::OnPhysicsStep));
}

void CNavalRoolSection::OnPhysicsStep(float fStep)
{
    const float d = m_targetAngle - m_angle;
    if (std::fabs(d) < 0.000001f)
        return;
    const float fTurn = m_rotationSpeed * fStep;
    // Written negated so that NaN is refused along with a negative turn, which would drive the
    // angle away from its target.
    if (!(fTurn >= 0.0f))
        return;
    // Landing exactly on the target avoids swinging around it: speed 10 and step 0.02 turn 0.2, so
    // from 4.9 to 5.0 the angle is set to 5.0.
    if (fTurn >= std::fabs(d))
        m_angle = m_targetAngle;
    else
        m_angle += (d > 0.0f ? fTurn : -fTurn);
}

void CNavalRoolSection::SetTargetAngle(float fAngle)
{
    if (!std::isfinite(fAngle))
        return;
    if (m_pOwner && !m_pOwner->IsControlledByTeam())
        return;
    // std::clamp needs its bounds in order, so limits given the wrong way round are sorted here.
    // With -35 and 35, a request for 50 becomes 35.
    m_targetAngle = std::clamp(fAngle, std::min(m_minAngle, m_maxAngle), std::max(m_minAngle, m_maxAngle));
}
