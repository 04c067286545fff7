#pragma once
#include "platform/net/HostPlugin.h"
#include "platform/net/Replica.h"

#include <functional>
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
//
// Cost: replicas are indexed by pointer, and each participant keeps the
// list of replicas with work due for it, so registering is constant and an
// update is linear in the work due. The program calls Update once a frame.
// Work for one participant goes out in the order it became due; a late
// joiner's constructions go in the order the replicas were registered.
//
// On the authority a peer changes only what it owns: its state records
// reach only the replicas it owns (Replica::GetOwnerAddress), and a peer
// never constructs, destroys or rescopes anything there. Every record
// refused is told to the refusal listener with the peer and why.
class ReplicaManager final : public HostPlugin {
public:
    using RefusalListener = std::function<void(const Address& peer, const char* pszWhy)>;

    void SetAutoParticipateNewConnections(bool b) noexcept { m_bAutoParticipate = b; }
    void SetAutoConstructToNewParticipants(bool b) noexcept { m_bAutoConstruct = b; }
    void SetDefaultScope(bool b) noexcept { m_bDefaultScope = b; }
    void SetReceiveConstructionCB(ReceiveConstructionInterface* pReceiver) noexcept { m_pReceiver = pReceiver; }
    void SetNetworkIdManager(NetworkIdManager* pManager) noexcept { m_pIds = pManager; }
    void SetAuthority(bool bAuthority) noexcept { m_bAuthority = bAuthority; }
    bool IsAuthority() const noexcept { return m_bAuthority; }
    void SetRefusalListener(RefusalListener listener) { m_refused = std::move(listener); }

    void AddParticipant(const Address& address);
    void RemoveParticipant(const Address& address);
    size_t GetParticipantCount() const noexcept { return m_participants.size(); }
    size_t GetReplicaCount() const noexcept { return m_slots.size(); }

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

    // Sends what is due (the host's once-a-frame plugin step).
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
        // Listed in the participant's due list.
        bool bQueued = false;
        uint32_t nLastSendTime = 0;
        uint32_t nLastDeserialize = 0;
    };
    struct Participant {
        Address address;
        std::unordered_map<const Replica*, State> states;
        std::vector<Replica*> due;
    };
    struct Registered {
        Replica* pReplica = nullptr;
        bool bToNewParticipants = false;
    };

    Participant* FindParticipant(const Address& address);
    const Participant* FindParticipant(const Address& address) const;
    Registered& Register(Replica* pReplica);
    Registered* FindRegistered(const Replica* pReplica);
    void Compact();
    State& StateOf(Participant& participant, Replica* pReplica);
    static void MarkDue(Participant& participant, Replica* pReplica, State& state);
    template <class Fn>
    void ForTargets(const Address& address, bool bBroadcast, Fn fn);
    void SendRecord(const Address& to, uint8_t nId, NetworkId id, const BitStream& body, bool bTimestamp,
                    Priority priority, Reliability reliability);
    void SendDue(Participant& participant, Replica& replica, State& state, uint32_t now);
    Replica* ReplicaOf(NetworkId id) const;
    // On the authority: false (and the refusal told) unless the record may
    // be applied.
    bool MayApply(uint8_t nId, const Replica* pReplica, const Address& sender, bool bComplete);
    void Refuse(const Address& sender, const char* pszWhy);

    Host* m_pHost = nullptr;
    NetworkIdManager* m_pIds = nullptr;
    ReceiveConstructionInterface* m_pReceiver = nullptr;
    bool m_bAutoParticipate = false;
    bool m_bAutoConstruct = false;
    bool m_bDefaultScope = false;
    bool m_bAuthority = false;
    RefusalListener m_refused;
    std::vector<Participant> m_participants;
    // In registration order, with holes where replicas left (squeezed out
    // once they are many).
    std::vector<Registered> m_replicas;
    std::unordered_map<const Replica*, size_t> m_slots;
    size_t m_nHoles = 0;
    std::vector<Replica*> m_sending;
    BitStream m_body;
    BitStream m_record;
};

} // namespace net
