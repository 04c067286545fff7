/*
 * Reads and keeps one held object for a vessel's component and passes state, focus and camera
 * questions on to it. The pointer can be null, so the camera methods fall back to the base and the
 * state is passed on only for an object that is there.
 */
#include "naval/CNavalSocket.h"

#include "core/State.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"

CNavalSocket::~CNavalSocket()
{
    CAbstractInteractiveObject* pHeld = GetObject();
    // An object with a parent is left to that parent; releasing it here as well would end it
    // twice.
    if (pHeld && !pHeld->GetParent())
        pHeld->Release();
}

bool CNavalSocket::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    if (CAbstractInteractiveObject* pHeld = GetObject()) {
        if (pState->GetDirection() == SaveLoadSystem::State::Save)
            pState->StoreChild("m_pObject", pHeld);
        else
            pState->RestoreChild("m_pObject", pHeld);
    }
    return true;
}

void CNavalSocket::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    CAbstractInteractiveObject* pHeld = GetObject();
    RecordField(ar, pHeld, "object");
    // The archive works on a plain copy of the pointer, and m_pObject is assigned only when a
    // different object came back.
    if (pHeld != GetObject())
        m_pObject = pHeld;
}

void CNavalSocket::SetFocus(bool bOn)
{
    CAbstractInteractiveObject::SetFocus(bOn);
    if (IsInFocus())
        SetSubfocusedObject(GetObject());
}

CAbstract3DObject* CNavalSocket::GetCameraObject() const
{
    const CAbstractInteractiveObject* pHeld = GetObject();
    return pHeld ? pHeld->GetCameraObject() : CNavalInteractiveComponent::GetCameraObject();
}

StringA CNavalSocket::GetCameraLocator() const
{
    const CAbstractInteractiveObject* pHeld = GetObject();
    return pHeld ? pHeld->GetCameraLocator() : CNavalInteractiveComponent::GetCameraLocator();
}
