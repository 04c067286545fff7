#pragma once
#include "naval/CNavalSocket.h"

class INavalSearchlight;
class ItemFactoryTable;

// The socket of a vessel's searchlight: it gives the light's turret its
// turning range and rest position, parks it there and names it after
// itself. Only the kind "searchlight" is held; a socket whose light could
// not be built stays empty and inert.
class CNavalSearchlightSocket : public CNavalSocket {
public:
    static const char TYPEID[];

    // The searchlight kind ("searchlight") that sockets and cabins build;
    // the weapons register it.
    static ItemFactoryTable& Items();

    explicit CNavalSearchlightSocket(CNavalObject* pOwner);

    // The held light's state, then "min_yaw" and "max_yaw".
    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    // A searchlight for the lower-cased kind "searchlight"; null otherwise.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // The light a child of the socket, its turret limited and parked.
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    void AttachToOwner() override;

    CAbstractInteractiveObject* GetSearchlight() const { return GetObject(); }
    INavalSearchlight* GetNavalSearchlight() const;

    // Degrees; a description that leaves them out gives no limit and a rest
    // position straight ahead, level.
    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 0.0f;
    float m_fParkYaw = 0.0f;
    float m_fParkPitch = 0.0f;
};
