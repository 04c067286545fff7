#pragma once
#include "world/CInteractiveObjectSocket.h"
#include "world/ItemFactoryTable.h"

class CArmedInteractiveObject;
class ISocketHeld;

// The socket of a searchlight on an armed object: it keeps the light's
// turret within the socket's yaw limits and never parks it.
class CArmedObjectSearchlightSocket : public CInteractiveObjectSocket {
public:
    // The weapons register "searchlight".
    static ItemFactoryTable& Items();

    explicit CArmedObjectSearchlightSocket(CArmedInteractiveObject* pOwner);

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    void OnOwnerSubfocused() override;
    void OnOwnerSubfocusCleared() override;

    ISocketHeld* GetSearchlight() const;

    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 0.0f;
};
