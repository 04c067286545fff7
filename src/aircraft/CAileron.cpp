/*
 * Poses a part's mesh from the shared control record and reports in the part's state whether the
 * surface is there. The animation is looked up by name once, on attaching, and its index is used
 * at every update. The elevator and the rudder reuse the whole update and replace only the flag,
 * the control value and the rule for a dead surface.
 */
#include "aircraft/CAileron.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/SPlaneControls.h"
#include "edax/MemberKey.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

void CAileron::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_vcLever, "m_vcLever");
    MemberField(ar, m_fDragCoefficient, "m_fDragCoefficient");
    MemberField(ar, m_fArea, "m_fArea");
    MemberField(ar, m_fMaxAngle, "m_fMaxAngle");
    MemberField(ar, m_fSwingAngle, "m_fSwingAngle");
    MemberField(ar, m_fAngularAcceleration, "m_fAngularAcceleration");
    MemberField(ar, m_fMaxAngularSpeed, "m_fMaxAngularSpeed");
    MemberField(ar, m_sAnimation, "m_sAnimation");
}

void CAileron::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    const CGameObject* pMesh = part.GetMesh();
    // Needs the name that Transfer read; without a mesh the index is -1.
    m_nAnimation = pMesh && pMesh->GetMesh() ? pMesh->GetMesh()->FindAnimation(m_sAnimation) : -1;
}

void CAileron::OnMassChanged(float fMass, const float3& vcCenter)
{
    (void)fMass;
    float3 vcAt = m_mxLocator.Translation();
    vcAt.y = vcCenter.y;
    m_mxLocator.SetTranslation(vcAt);
}

int32_t& CAileron::StateFlag(CAirPlane::CPart& part) const
{
    return part.OwnState().m_bAileronsOk;
}

float CAileron::Position(const SPlaneControls& controls) const
{
    return controls.m_fAileron;
}

bool CAileron::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    if (!m_pPart)
        return true;
    // Written before the early return below, so a surface that is no longer active clears its flag
    // even though its mesh is not posed any more.
    StateFlag(*m_pPart) = IsActive() ? 1 : 0;
    const SPlaneControls* pControls = m_pPart->GetControls();
    CGameObject* pMesh = m_pPart->GetMesh();
    // A dead aileron keeps its last pose, while a dead elevator or rudder still follows the
    // controls.
    if (!IsActive() || !pControls || !pMesh || (IsDead() && !MovesWhenDead()))
        return true;
    pMesh->SetAnimationPosition(Position(*pControls), nullptr, m_nAnimation);
    return true;
}

int32_t& CElevator::StateFlag(CAirPlane::CPart& part) const
{
    return part.OwnState().m_bElevatorsOk;
}

float CElevator::Position(const SPlaneControls& controls) const
{
    return controls.m_fElevator;
}

int32_t& CRudder::StateFlag(CAirPlane::CPart& part) const
{
    return part.OwnState().m_bRuddersOk;
}

float CRudder::Position(const SPlaneControls& controls) const
{
    return controls.m_fRudder;
}
