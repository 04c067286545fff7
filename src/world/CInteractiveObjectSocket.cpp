/*
 * Answers type, camera and focus requests through the held object, with neutral results when there
 * is none. Transfer brings the reference in, LoadXml then puts the object in the socket's tree,
 * and AttachToOwner names it after the part.
 */
#include "world/CInteractiveObjectSocket.h"

#include "core/State.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"

CInteractiveObjectSocket::~CInteractiveObjectSocket()
{
    CAbstractInteractiveObject* pHeld = GetObject();
    // An object with a parent is left to the tree that holds it; releasing it here as well would
    // end it twice.
    if (pHeld && !pHeld->GetParent())
        pHeld->Release();
}

CAbstractInteractiveObject* CInteractiveObjectSocket::GetObject() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pObject.Get());
}

bool CInteractiveObjectSocket::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    CAbstractInteractiveObject* pHeld = GetObject();
    if (!pHeld)
        return true;
    SaveLoadSystem::State* pChild = pState->GetChild("m_pObject");
    // Only saving creates the entry. When loading finds none, the held object keeps its present
    // state and the call still succeeds.
    if (!pChild && pState->GetDirection() == SaveLoadSystem::State::Save) {
        pChild = new SaveLoadSystem::State(SaveLoadSystem::State::Save);
        pState->SetChild("m_pObject", pChild);
    }
    return !pChild || pHeld->TransferState(pChild);
}

void CInteractiveObjectSocket::Transfer(EdaxArchive& ar)
{
    CInteractiveObjectComponent::Transfer(ar);
    CAbstractInteractiveObject* pHeld = GetObject();
    RecordField(ar, pHeld, "object");
    // The archive works on a local pointer, so the reference is reassigned only when the object
    // really changed.
    if (pHeld != GetObject())
        m_pObject = pHeld;
}

void CInteractiveObjectSocket::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    if (CAbstractInteractiveObject* pHeld = GetObject())
        AttachChild(pHeld);
}

CAbstract3DObject::TypeId CInteractiveObjectSocket::GetTypeId() const
{
    const CAbstractInteractiveObject* pHeld = GetObject();
    return pHeld ? pHeld->GetTypeId() : nullptr;
}

void CInteractiveObjectSocket::SetFocus(bool bOn)
{
    CAbstractInteractiveObject::SetFocus(bOn);
    // Asks for the state the base call left instead of trusting bOn.
    if (IsInFocus())
        SetSubfocusedObject(GetObject());
}

CAbstract3DObject* CInteractiveObjectSocket::GetCameraObject() const
{
    const CAbstractInteractiveObject* pHeld = GetObject();
    return pHeld ? pHeld->GetCameraObject() : nullptr;
}

StringA CInteractiveObjectSocket::GetCameraLocator() const
{
    const CAbstractInteractiveObject* pHeld = GetObject();
    return pHeld ? pHeld->GetCameraLocator() : StringA();
}

void CInteractiveObjectSocket::AttachToOwner()
{
    CInteractiveObjectComponent::AttachToOwner();
    if (CAbstractInteractiveObject* pHeld = GetObject())
        pHeld->SetName(m_sComponentName);
}
