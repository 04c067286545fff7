#pragma once
#include "world/CInteractiveObjectComponent.h"
#include "world/ObjectPtr.h"

// A part that holds one further object (a gun, a searchlight) and makes it
// look like a part of the owner: it takes the held object's kind and name
// and passes focus and camera questions on to it. The held object lives in
// the socket's tree; released there, the socket is simply empty.
class CInteractiveObjectSocket : public CInteractiveObjectComponent {
public:
    explicit CInteractiveObjectSocket(CCompositeInteractiveObject* pOwner) : CInteractiveObjectComponent(pOwner) {}
    // A held object that never reached the socket's tree ends with it.
    ~CInteractiveObjectSocket() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    // The object load, then the held object becomes a plain child.
    void LoadXml(XmlDocument& doc) override;
    // The held object's kind; 0 when empty.
    TypeId GetTypeId() const override;
    void SetFocus(bool bOn) override;
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override;
    // The part's attachment; the held object takes the part's name.
    void AttachToOwner() override;

    CAbstractInteractiveObject* GetObject() const;

protected:
    ObjectPtr m_pObject;
};
