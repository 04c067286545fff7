#pragma once
#include "platform/net/Replica.h"

class CAbstract3DObject;

namespace Net {

class NetObjectList;
class NetSystem;

// The replica of one world object (its parent): constructed, updated and
// destroyed on the other machines by the replica manager, and addressed by
// event messages (82). The defaults write and read nothing and report the
// work done; the replica kinds fill in their records.
class NetSyncObject : public net::Replica {
public:
    static constexpr float kMaxAge = 0.5f;

    ~NetSyncObject() override = 0;

    bool RequiresSetParent() const override { return true; }
    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;
    net::ReplicaResult SendDestruction(net::BitStream& out, const net::Address& to, bool& bIncludeTimestamp) override;
    // A copy driven by the network is released with its replica's
    // destruction.
    net::ReplicaResult ReceiveDestruction(net::BitStream& in, const net::Address& from, uint32_t nTimestamp) override;
    net::ReplicaResult SendScopeChange(bool bInScope, net::BitStream& out, uint32_t nCurrentTime,
                                       const net::Address& to, bool& bIncludeTimestamp) override;
    net::ReplicaResult ReceiveScopeChange(net::BitStream& in, const net::Address& from, uint32_t nTimestamp) override;
    net::ReplicaResult Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t nLastSendTime,
                                 net::Priority& priority, net::Reliability& reliability, uint32_t nCurrentTime,
                                 const net::Address& to, uint32_t& nFlags) override;
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                   const net::Address& from) override;
    // An event addressed to this replica; in stands after the network id.
    virtual void ReceiveMessage(net::BitStream& in, const net::Address& sender);
    // True on a real server.
    virtual bool IsAuthoritative() const;
    // The peer whose player controls the replica's object: the game mode's
    // owner of the parent (unassigned for the server's own player, its bots
    // and everything no player sails). On the server only the owner's state
    // records and requests reach the replica.
    net::Address GetOwnerAddress() const override;
    // On the server, before an event of a peer is handed on: why it is
    // refused, or null when the peer may send it. A player sends requests
    // for what he owns and nothing else; each kind's payload has its length.
    // in stands after the network id and is left there.
    const char* RefusalOf(net::BitStream& in, const net::Address& sender) const;
    // The payload after an event's kind (and index) is nBits long, give or
    // take the padding of its last byte.
    static bool HasPayload(const net::BitStream& in, uint32_t nBits);
    // Once a frame, from the network system's update.
    virtual void OnFrame(float fStep) { (void)fStep; }
    // The parent on this machine is a copy driven by the network.
    virtual bool IsParentNetworkCopy() const { return false; }

    CAbstract3DObject* GetParentObject() const { return static_cast<CAbstract3DObject*>(GetParent()); }
    // The network system whose list holds the replica (the program's one
    // when it was made outside a list).
    NetSystem* GetSystem() const;
    // The system is going before its replicas: they forget it.
    void DetachSystem() noexcept
    {
        m_pSystem = nullptr;
        m_bDetached = true;
    }

    // Makes a replica of a kind and lists it (the factory of each kind).
    template <class T, class... Args>
    static T* Create(NetObjectList& list, Args&&... args)
    {
        T* pReplica = new T(std::forward<Args>(args)...);
        Add(list, pReplica);
        return pReplica;
    }
    // Unlists and deletes; the server's replica first sends its destruction.
    static void Destroy(NetSyncObject* pReplica, NetObjectList& list);

    // On the server: takes an id and has the replica built on every
    // connected machine (and on those that join later).
    void ConstructEverywhere();
    // On the server: the replica's object goes, so do its copies. Called by
    // the kinds' destructors while their destruction record can be written.
    void DestructEverywhere();
    // The envelope of an event of a kind; the kind's fields follow.
    void BeginEvent(net::BitStream& out, uint8_t nKind) const;
    // Sends an event: from a client to the server, from the server to every
    // client but one (pass unassigned for all). Nothing while unbound.
    bool SendEvent(const net::BitStream& event, const net::Address& exclude = net::Address::Unassigned()) const;
    // A record or event from a peer refused for a value no game sends:
    // counted against that peer by the network system.
    void Refuse(const net::Address& from, const char* pszWhat) const;
    // The stamp of the event in a stream whose read position stays where it
    // is; false when the stream does not start with the marker.
    static bool ReadEventStamp(net::BitStream& in, uint32_t& nStamp);
    // now - stamp in seconds (a negative difference counts as unsigned);
    // for predictions the same in 0..0.5 s, a stamp ahead of now counting
    // as no age.
    static float AgeSeconds(uint32_t now, uint32_t nStamp);
    static float PredictionAge(uint32_t now, uint32_t nStamp);

protected:
    // The kind's own refusal (in stands after the kind); by default every
    // event of a peer is refused.
    virtual const char* RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const;
    // The owner of an object of this system's game (a projectile's launcher).
    net::Address OwnerOf(const CAbstract3DObject* pObject) const;

private:
    static void Add(NetObjectList& list, NetSyncObject* pReplica);

    NetSystem* m_pSystem = nullptr;
    bool m_bDetached = false;
};

} // namespace Net
