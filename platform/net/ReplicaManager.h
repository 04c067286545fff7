#pragma once
#include "platform/net/HostPlugin.h"
#include "platform/net/Replica.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace net {

// Rides on a host: constructs replicas on the participating peers (all or
// one), sends their state to each participant that has them in scope when
// asked, sends their destruction, and hands incoming records to the id's
// object or, for a construction, to the receiver of constructions.
//
// Records: [stamp marker 25, 32-bit time]? id (40..43), 16-bit network id,
// then the replica's own part.
class ReplicaManager final : public HostPlugin {
public:
    void SetAutoParticipateNewConnections(bool b) noexcept { m_bAutoParticipate = b; }
    void SetAutoConstructToNewParticipants(bool b) noexcept { m_bAutoConstruct = b; }
    void SetDefaultScope(bool b) noexcept { m_bDefaultScope = b; }
    void SetReceiveConstructionCB(ReceiveConstructionInterface* pReceiver) noexcept { m_pReceiver = pReceiver; }
    void SetNetworkIdManager(NetworkIdManager* pManager) noexcept { m_pIds = pManager; }

    void AddParticipant(const Address& address);
    void RemoveParticipant(const Address& address);
    size_t GetParticipantCount() const noexcept { return m_participants.size(); }

    // Constructs the replica on one peer, or with broadcast on every
    // participant but address (and, with automatic construction, on those
    // that join later). A copy is only recorded as present at address.
    void Construct(Replica* pReplica, bool bIsCopy, const Address& address, bool bBroadcast);
    void Destruct(Replica* pReplica, const Address& address, bool bBroadcast);
    // Forgets the replica without a word to anyone.
    void Dereplicate(Replica* pReplica);
    void SetScope(Replica* pReplica, bool bInScope, const Address& address, bool bBroadcast);
    void SignalSerializeNeeded(Replica* pReplica, const Address& address, bool bBroadcast);
    bool IsConstructed(const Replica* pReplica, const Address& address) const;
    bool IsInScope(const Replica* pReplica, const Address& address) const;

    // Sends what is due. Also runs from each host Receive.
    void Update() override;
    bool OnReceive(const Packet& packet) override;
    void OnAttach(Host& host) override { m_pHost = &host; }
    void OnDetach() override { m_pHost = nullptr; }
    void OnNewConnection(const Address& address) override;
    void OnClosedConnection(const Address& address) override { RemoveParticipant(address); }
    // Drops every participant and replica (a new session).
    void Clear();

private:
    struct State {
        bool bConstructed = false;
        bool bConstructPending = false;
        bool bInScope = true;
        bool bScopePending = false;
        bool bSerializePending = false;
        uint32_t nLastSendTime = 0;
    };
    struct Participant {
        Address address;
        std::unordered_map<const Replica*, State> states;
        std::unordered_map<NetworkId, uint32_t> lastDeserialize;
    };
    struct Registered {
        Replica* pReplica = nullptr;
        bool bToNewParticipants = false;
    };

    Participant* FindParticipant(const Address& address);
    const Participant* FindParticipant(const Address& address) const;
    Registered& Register(Replica* pReplica);
    template <class Fn>
    void ForTargets(const Address& address, bool bBroadcast, Fn fn);
    void SendRecord(const Address& to, uint8_t nId, NetworkId id, const BitStream& body, bool bTimestamp,
                    Priority priority, Reliability reliability);
    void SendDue(Participant& participant, Registered& entry, uint32_t now);
    Replica* ReplicaOf(NetworkId id) const;

    Host* m_pHost = nullptr;
    NetworkIdManager* m_pIds = nullptr;
    ReceiveConstructionInterface* m_pReceiver = nullptr;
    bool m_bAutoParticipate = false;
    bool m_bAutoConstruct = false;
    bool m_bDefaultScope = false;
    std::vector<Participant> m_participants;
    std::vector<Registered> m_replicas;
    BitStream m_body;
};

} // namespace net
