/*
 * Moves a part's flaps between retracted and fully extended and poses the part's mesh to match.
 * Loading checks the limits and sets the starting angle, attaching looks up the animation by name,
 * and each force step then reads the controls, advances the angle and shows it as a share of the
 * largest angle.
 */
#include "aircraft/CFlap.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/SPlaneControls.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

float Checked(float f, const char* pszField, const StringA& sName)
{
    if (std::isfinite(f) && f > 0.0f)
        return f;
    Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "Airplane flap '%s': %s %g is not above 0; taken as 0",
                           sName.c_str(), pszField, double(f));
    return 0.0f;
}

} // namespace

void CFlap::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_fCoefficientMultiplier, "m_fCoefficientMultiplier");
    MemberField(ar, m_fMaxAngle, "m_fMaxAngle");
    MemberField(ar, m_fAngularSpeed, "m_fAngularSpeed");
    MemberField(ar, m_sAnimation, "m_sAnimation");
}

void CFlap::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    m_fMaxAngle = Checked(m_fMaxAngle, "largest angle", GetName());
    m_fAngularSpeed = Checked(m_fAngularSpeed, "angular speed", GetName());
    m_nLastSwitch = 0;
    m_bRetracting = false;
    m_fAngle = m_fMaxAngle;
}

void CFlap::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    const CGameObject* pMesh = part.GetMesh();
    m_nAnimation = pMesh && pMesh->GetMesh() ? pMesh->GetMesh()->FindAnimation(m_sAnimation) : -1;
}

float CFlap::GetExtension() const noexcept
{
    // A largest angle of 0 would divide by zero, so such flaps report 0.
    return m_fMaxAngle > 0.0f ? m_fAngle / m_fMaxAngle : 0.0f;
}

void CFlap::ApplyForces(const float4x3& mxActorPose)
{
    (void)mxActorPose;
    const SPlaneControls* pControls = m_pPart ? m_pPart->GetControls() : nullptr;
    if (!pControls)
        return;
    // Only the change from non-zero to 0 reverses the flaps; holding the switch does nothing more.
    if (m_nLastSwitch != 0 && pControls->m_nFlapSwitch == 0)
        m_bRetracting = !m_bRetracting;
    m_nLastSwitch = pControls->m_nFlapSwitch;
    const float fStep = CurrentFrame().fStep;
    // The clamp stops the flaps at either end: with a largest angle of 40, speed 30 and step 0.1,
    // 39 becomes 40, not 42.
    m_fAngle = std::clamp(m_fAngle + fStep * (m_bRetracting ? -m_fAngularSpeed : m_fAngularSpeed), 0.0f, m_fMaxAngle);
    if (CGameObject* pMesh = m_pPart->GetMesh())
        pMesh->SetAnimationPosition(GetExtension(), nullptr, m_nAnimation);
}
