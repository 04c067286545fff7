#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "world/ObjectPtr.h"

// A vessel's component that holds one further object (a gun or launcher, a
// searchlight) and passes focus and camera questions on to it. The held
// object becomes the socket's child when loaded and ends with the socket's
// children; released elsewhere, the socket is simply empty.
class CNavalSocket : public CNavalInteractiveComponent {
public:
    using CNavalInteractiveComponent::CNavalInteractiveComponent;
    // A held object that never reached the socket's tree ends with it.
    ~CNavalSocket() override;

    // The held object's state as the child state "m_pObject".
    bool TransferState(SaveLoadSystem::State* pState) override;
    // The component's keys, then the held object ("object").
    void Transfer(EdaxArchive& ar) override;
    // Focused, the socket hands the focus on to the held object.
    void SetFocus(bool bOn) override;
    // An empty socket answers as an object without a held one.
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override;

    CAbstractInteractiveObject* GetObject() const
    {
        return static_cast<CAbstractInteractiveObject*>(m_pObject.Get());
    }

protected:
    ObjectPtr m_pObject;
};
