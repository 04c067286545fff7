/*
 * Runs a hatch as a position from 0 (closed) to 1 (opened) that poses one mesh animation. Open and
 * Close only set the state; the movement happens in Animate, which Update calls with the game time
 * passed, and which settles on kOpened or kClosed. The SwitchTo methods skip the movement and pose
 * the mesh at once. LoadXml has to run first, as it finds the mesh and the animation and derives
 * the speed.
 */
#include "naval/CNavalCannonHatch.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

const char CNavalCannonHatch::TYPEID[] = "CNavalCannonHatch::TYPEID";

namespace navalhatch {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalCannonHatch(&owner);
}

} // namespace navalhatch

void CNavalCannonHatch::RegisterKind()
{
    CNavalObject::RegisterItem("cannon_hatch", &navalhatch::Create);
}

CNavalCannonHatch::CNavalCannonHatch(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CNavalCannonHatch::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sAnimation, "animation");
    RecordField(ar, m_fAnimationPeriod, "animation_period");
}

void CNavalCannonHatch::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // A NaN, infinite or negative period becomes 0, so Open and Close then return 0 and Animate
    // finishes in one step.
    if (!std::isfinite(m_fAnimationPeriod) || m_fAnimationPeriod < 0.0f)
        m_fAnimationPeriod = 0.0f;
    // The mesh comes first because the animation index is looked up in it.
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
    m_nAnimation = FindFittingAnimation(m_pMesh, m_sAnimation);
    m_fSpeed = m_fAnimationPeriod > 0.0f ? 1.0f / m_fAnimationPeriod : 0.0f;
    SwitchToClosed();
}

float CNavalCannonHatch::Open()
{
    m_nState = kOpening;
    // Only the rest of the way counts: at position 0.25 with a period of 4, Open returns 3 and
    // Close returns 1.
    return (1.0f - m_fPosition) * m_fAnimationPeriod;
}

float CNavalCannonHatch::Close()
{
    m_nState = kClosing;
    return m_fPosition * m_fAnimationPeriod;
}

void CNavalCannonHatch::SwitchToOpened()
{
    m_fPosition = 1.0f;
    m_nState = kOpened;
    Pose();
}

void CNavalCannonHatch::SwitchToClosed()
{
    m_fPosition = 0.0f;
    m_nState = kClosed;
    Pose();
}

void CNavalCannonHatch::SwitchToStopped(float fPosition)
{
    // NaN is tested apart because std::clamp would let it through.
    m_fPosition = std::isnan(fPosition) ? 0.0f : std::clamp(fPosition, 0.0f, 1.0f);
    m_nState = kStopped;
    Pose();
}

void CNavalCannonHatch::Pose()
{
    if (m_pMesh)
        m_pMesh->SetAnimationPosition(m_fPosition, nullptr, m_nAnimation);
}

bool CNavalCannonHatch::Update(const float4x3& mParentWorld)
{
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    const FrameValues& frame = CurrentFrame();
    Animate(frame.fGameTime - frame.fPrevGameTime);
    return bResult;
}

void CNavalCannonHatch::Animate(float dt)
{
    if (m_nState != kOpening && m_nState != kClosing)
        return;
    // A bad time step must not reach the position, where a NaN would stick.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    // A period of 0 has no speed to divide by: such a hatch gets there at once.
    const float fStep = m_fAnimationPeriod > 0.0f ? dt * m_fSpeed : 1.0f;
    // With a period of 2 the speed is 0.5, so a dt of 0.1 moves the position by 0.05. Any
    // overshoot is cut off at the end, which keeps the position in [0, 1].
    if (m_nState == kOpening) {
        m_fPosition += fStep;
        if (m_fPosition >= 1.0f) {
            m_fPosition = 1.0f;
            m_nState = kOpened;
        }
    } else {
        m_fPosition -= fStep;
        if (m_fPosition <= 0.0f) {
            m_fPosition = 0.0f;
            m_nState = kClosed;
        }
    }
    Pose();
}
