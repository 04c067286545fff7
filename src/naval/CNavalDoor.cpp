/*
 * Moves a door by playing an animation on its hull part and timing the move by the game clock.
 * Open and Close both go through Start, which sets the end time and a moving state. Update later
 * turns that state into the matching rest state and fixes the animation at its final position.
 */
#include "naval/CNavalDoor.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "world/CGameObject.h"

#include <cmath>

const char CNavalDoor::TYPEID[] = "CNavalDoor::TYPEID";

namespace navaldoor {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalDoor(&owner);
}

} // namespace navaldoor

void CNavalDoor::RegisterKind()
{
    CNavalObject::RegisterItem("door", &navaldoor::Create);
}

CNavalDoor::CNavalDoor(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CNavalDoor::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_ani, "ani");
    RecordField(ar, m_dwState, "state");
    RecordField(ar, m_fStateEndTime, "state_end_time");
}

void CNavalDoor::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // An unknown state is neither at rest nor moving: Start would refuse it and Update would never
    // end it.
    if (m_dwState > kClosing)
        m_dwState = kClosed;
    if (!std::isfinite(m_fStateEndTime))
        m_fStateEndTime = 0.0f;
    // A broken duration would leave the door moving for ever.
    if (!std::isfinite(m_ani.duration) || m_ani.duration < 0.0f)
        m_ani.duration = 0.0f;
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
}

CGameObject* CNavalDoor::HullPartMesh() const
{
    return m_pOwner ? dynamic_cast<CGameObject*>(m_pOwner->GetHullPartObject(m_dwHullPart)) : nullptr;
}

void CNavalDoor::Start(uint32_t dwState, bool bBackwards)
{
    if (m_dwState != kOpen && m_dwState != kClosed)
        return;
    const float fNow = CurrentFrame().fGameTime;
    m_fStateEndTime = fNow + m_ani.duration;
    // The mesh is optional here. Without it the state still changes and the move still ends on
    // time.
    if (CGameObject* pPart = HullPartMesh()) {
        PlayAnimationDesc desc;
        desc.fStart = fNow;
        desc.fDuration = m_ani.duration;
        desc.nLoop = 0;
        desc.nReverse = bBackwards ? 1 : 0;
        desc.pszName = m_ani.ani.c_str();
        pPart->PlayAnimation(desc);
    }
    m_dwState = dwState;
}

void CNavalDoor::Open()
{
    Start(kOpening, true);
}

void CNavalDoor::Close()
{
    Start(kClosing, false);
}

bool CNavalDoor::Update(const float4x3& mParentWorld)
{
    // A duration of 0 ends the move at the next Update.
    if ((m_dwState == kOpening || m_dwState == kClosing) && CurrentFrame().fGameTime >= m_fStateEndTime) {
        const bool bOpened = m_dwState == kOpening;
        m_dwState = bOpened ? kOpen : kClosed;
        // Position 0 is open and 1 is closed, which is why opening plays backwards.
        if (CGameObject* pPart = HullPartMesh())
            pPart->SetAnimationPosition(bOpened ? 0.0f : 1.0f, m_ani.ani.c_str(), -1);
    }
    return CNavalInteractiveComponent::Update(mParentWorld);
}
