/*
 * Tracks which replicas each participating peer has been given and what it must still be told, and
 * turns that into records sent through the host. Construct, SetScope and SignalSerializeNeeded set
 * pending flags and queue the replica in the peer's due list; Update later drains the lists, and
 * SendDue has the replica write its part. Destruct sends at once instead. In the other direction
 * OnReceive parses the header, MayApply filters on the authority, and the replica or the
 * construction receiver reads the rest. Replicas are held by raw pointer, so Dereplicate must come
 * before one is destroyed.
 */
#include "platform/net/ReplicaManager.h"

#include "platform/net/Host.h"
#include "platform/net/Packet.h"

#include <algorithm>

namespace net {

namespace {

// Holes left by dropped replicas are squeezed out once there are this many
// and they are at least half the list.
constexpr size_t kCompactAt = 64;

} // namespace

ReplicaManager::Participant* ReplicaManager::FindParticipant(const Address& address)
{
    for (Participant& participant : m_participants)
        if (participant.address == address)
            return &participant;
    return nullptr;
}

const ReplicaManager::Participant* ReplicaManager::FindParticipant(const Address& address) const
{
    // The search changes nothing, so the const overload can borrow it.
    return const_cast<ReplicaManager*>(this)->FindParticipant(address);
}

// bQueued keeps a replica to one entry however many kinds of work pile up, and a second request
// keeps the place of the first.
void ReplicaManager::MarkDue(Participant& participant, Replica* pReplica, State& state)
{
    if (state.bQueued)
        return;
    state.bQueued = true;
    participant.due.push_back(pReplica);
}

// A first look creates the entry with the default scope in place of the struct's own true. The
// reference survives later insertions into the map, but not the erasure of its entry.
ReplicaManager::State& ReplicaManager::StateOf(Participant& participant, Replica* pReplica)
{
    const auto [it, bNew] = participant.states.try_emplace(pReplica);
    if (bNew)
        it->second.bInScope = m_bDefaultScope;
    return it->second;
}

void ReplicaManager::AddParticipant(const Address& address)
{
    // A repeated address is ignored, which keeps the states already built up for that peer.
    if (!address.IsAssigned() || FindParticipant(address))
        return;
    m_participants.push_back(Participant{address, {}, {}});
    Participant& added = m_participants.back();
    added.states.reserve(m_slots.size());
    // Registration order becomes the order of the due list. Each live replica gets a state, but a
    // construction is queued only if a broadcast asked for late joiners too.
    for (const Registered& entry : m_replicas) {
        if (!entry.pReplica)
            continue;
        State& state = StateOf(added, entry.pReplica);
        if (m_bAutoConstruct && entry.bToNewParticipants) {
            state.bConstructPending = true;
            MarkDue(added, entry.pReplica, state);
        }
    }
}

// The peer's states and due list go with its entry, and no record is sent.
void ReplicaManager::RemoveParticipant(const Address& address)
{
    m_participants.erase(std::remove_if(m_participants.begin(), m_participants.end(),
                                        [&](const Participant& p) { return p.address == address; }),
                         m_participants.end());
}

void ReplicaManager::OnNewConnection(const Address& address)
{
    if (m_bAutoParticipate)
        AddParticipant(address);
}

// Sends no destructions, and leaves the settings, the host and the listener in place.
void ReplicaManager::Clear()
{
    m_participants.clear();
    m_replicas.clear();
    m_slots.clear();
    m_nHoles = 0;
}

// The pointer leads into m_replicas, so a registration or a compaction may make it stale.
ReplicaManager::Registered* ReplicaManager::FindRegistered(const Replica* pReplica)
{
    const auto it = m_slots.find(pReplica);
    return it == m_slots.end() ? nullptr : &m_replicas[it->second];
}

ReplicaManager::Registered& ReplicaManager::Register(Replica* pReplica)
{
    if (Registered* pEntry = FindRegistered(pReplica))
        return *pEntry;
    // The size before the push is the new entry's index.
    m_slots.emplace(pReplica, m_replicas.size());
    m_replicas.push_back(Registered{pReplica, false});
    // States are made now for all participants, so a later change of the default scope does not
    // reach replicas already registered.
    for (Participant& participant : m_participants)
        StateOf(participant, pReplica);
    return m_replicas.back();
}

void ReplicaManager::Compact()
{
    // Both tests must be met: 64 holes among 128 entries are squeezed out, among 200 they stay.
    // This spreads the linear cost over many removals.
    if (m_nHoles < kCompactAt || m_nHoles * 2 < m_replicas.size())
        return;
    std::erase_if(m_replicas, [](const Registered& entry) { return entry.pReplica == nullptr; });
    // Entries have moved down, so their indexes are written again; their order is unchanged.
    for (size_t i = 0; i < m_replicas.size(); ++i)
        m_slots[m_replicas[i].pReplica] = i;
    m_nHoles = 0;
}

// With participants A, B and C, address B reaches only B, and with broadcast it reaches A and C.
template <class Fn>
void ReplicaManager::ForTargets(const Address& address, bool bBroadcast, Fn fn)
{
    for (Participant& participant : m_participants)
        if (bBroadcast ? participant.address != address : participant.address == address)
            fn(participant);
}

void ReplicaManager::Construct(Replica* pReplica, bool bIsCopy, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    Registered& entry = Register(pReplica);
    // The peer at address already holds the object: marking it constructed avoids sending it back,
    // while scope, state and destruction records can still go there.
    if (bIsCopy) {
        if (Participant* pFrom = FindParticipant(address))
            StateOf(*pFrom, pReplica).bConstructed = true;
        return;
    }
    // Remembered for AddParticipant; a construction for one peer leaves this flag as it was.
    if (bBroadcast)
        entry.bToNewParticipants = true;
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        State& state = StateOf(participant, pReplica);
        if (state.bConstructed)
            return;
        state.bConstructPending = true;
        MarkDue(participant, pReplica, state);
    });
}

// The record leaves now rather than at the next update. The replica stays registered, so it can be
// constructed again.
void ReplicaManager::Destruct(Replica* pReplica, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        const auto it = participant.states.find(pReplica);
        if (it == participant.states.end())
            return;
        // A peer still waiting for the construction is sent nothing: the reset below cancels the
        // pending work.
        if (it->second.bConstructed && pReplica->GetNetworkID() != kUnassignedNetworkId) {
            m_body.Reset();
            bool bTimestamp = false;
            if (pReplica->SendDestruction(m_body, participant.address, bTimestamp) == ReplicaResult::ProcessingDone)
                SendRecord(participant.address, kIdReplicaDestruction, pReplica->GetNetworkID(), m_body, bTimestamp,
                           Priority::High, Reliability::ReliableOrdered);
        }
        // A place in the due list stays taken until the update passes it.
        const bool bQueued = it->second.bQueued;
        it->second = State{};
        it->second.bInScope = m_bDefaultScope;
        it->second.bQueued = bQueued;
    });
    if (bBroadcast)
        if (Registered* pEntry = FindRegistered(pReplica))
            pEntry->bToNewParticipants = false;
}

void ReplicaManager::Dereplicate(Replica* pReplica)
{
    const auto it = m_slots.find(pReplica);
    if (it != m_slots.end()) {
        // Blanked rather than erased, so the other indexes in m_slots stay right until Compact.
        m_replicas[it->second].pReplica = nullptr;
        m_slots.erase(it);
        ++m_nHoles;
    }
    // Its place in a due list is passed over: the state is gone.
    for (Participant& participant : m_participants)
        participant.states.erase(pReplica);
    Compact();
}

void ReplicaManager::SetScope(Replica* pReplica, bool bInScope, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    Register(pReplica);
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        State& state = StateOf(participant, pReplica);
        if (state.bInScope == bInScope)
            return;
        state.bInScope = bInScope;
        // A peer with no construction sent or waiting is told nothing, and the scope is just
        // recorded. Two changes before one update give one record with the latest value.
        state.bScopePending = state.bConstructed || state.bConstructPending;
        if (state.bScopePending)
            MarkDue(participant, pReplica, state);
    });
}

void ReplicaManager::SignalSerializeNeeded(Replica* pReplica, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    Register(pReplica);
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        State& state = StateOf(participant, pReplica);
        // Repeated signals before an update merge into one record, written from what the replica
        // holds when it is sent.
        state.bSerializePending = true;
        MarkDue(participant, pReplica, state);
    });
}

bool ReplicaManager::IsConstructed(const Replica* pReplica, const Address& address) const
{
    const Participant* pParticipant = FindParticipant(address);
    if (!pParticipant)
        return false;
    const auto it = pParticipant->states.find(pReplica);
    return it != pParticipant->states.end() && it->second.bConstructed;
}

bool ReplicaManager::IsInScope(const Replica* pReplica, const Address& address) const
{
    const Participant* pParticipant = FindParticipant(address);
    if (!pParticipant)
        return false;
    const auto it = pParticipant->states.find(pReplica);
    return it == pParticipant->states.end() ? m_bDefaultScope : it->second.bInScope;
}

// Puts the header before the body, which starts at bit 24 without a stamp (8 + 16) and at bit 64
// with one (8 + 32 + 8 + 16). Callers pass m_body, so the record needs a stream of its own.
void ReplicaManager::SendRecord(const Address& to, uint8_t nId, NetworkId id, const BitStream& body, bool bTimestamp,
                                Priority priority, Reliability reliability)
{
    if (!m_pHost)
        return;
    m_record.Reset();
    if (bTimestamp) {
        m_record.Write(uint8_t(kIdTimestamp));
        m_record.Write(GetTime());
    }
    m_record.Write(nId);
    m_record.Write(id);
    // Copied by bit count, so a body that ends inside a byte gains no padding here.
    m_record.WriteBits(body.GetData(), body.GetNumberOfBitsUsed());
    m_pHost->Send(m_record, priority, reliability, 0, to, false);
}

// The order matters: the construction goes first because the other records need the object to
// exist there, then the scope, then the state. Each step refills the shared m_body, and the
// replica may decline it by returning something other than ProcessingDone.
void ReplicaManager::SendDue(Participant& participant, Replica& replica, State& state, uint32_t now)
{
    const NetworkId id = replica.GetNetworkID();
    if (id == kUnassignedNetworkId)
        return;
    if (state.bConstructPending) {
        // Cleared before asking, so a declined construction is not retried by itself.
        state.bConstructPending = false;
        m_body.Reset();
        uint32_t nFlags = 0;
        bool bTimestamp = false;
        if (replica.SendConstruction(now, participant.address, nFlags, m_body, bTimestamp) !=
            ReplicaResult::ProcessingDone)
            return;
        SendRecord(participant.address, kIdReplicaConstruction, id, m_body, bTimestamp, Priority::High,
                   Reliability::ReliableOrdered);
        state.bConstructed = true;
    }
    // Not built there yet: what waits goes out with the construction.
    if (!state.bConstructed)
        return;
    if (state.bScopePending) {
        state.bScopePending = false;
        m_body.Reset();
        bool bTimestamp = false;
        if (replica.SendScopeChange(state.bInScope, m_body, now, participant.address, bTimestamp) ==
            ReplicaResult::ProcessingDone)
            SendRecord(participant.address, kIdReplicaScopeChange, id, m_body, bTimestamp, Priority::High,
                       Reliability::ReliableOrdered);
    }
    if (state.bSerializePending && state.bInScope) {
        state.bSerializePending = false;
        m_body.Reset();
        bool bTimestamp = false;
        // Starting values that the replica may change through the references.
        Priority priority = Priority::High;
        Reliability reliability = Reliability::ReliableOrdered;
        uint32_t nFlags = 0;
        // nLastSendTime is 0 until a state record has gone out, and a declined call leaves it
        // unchanged.
        if (replica.Serialize(bTimestamp, m_body, state.nLastSendTime, priority, reliability, now,
                              participant.address, nFlags) != ReplicaResult::ProcessingDone)
            return;
        SendRecord(participant.address, kIdReplicaSerialize, id, m_body, bTimestamp, priority, reliability);
        state.nLastSendTime = now;
    }
    // Out of scope a request to send the state is dropped, not kept.
    state.bSerializePending = false;
}

void ReplicaManager::Update()
{
    if (!m_pHost)
        return;
    const uint32_t now = GetTime();
    for (size_t i = 0; i < m_participants.size(); ++i) {
        // The list is taken whole: what becomes due meanwhile waits for the
        // next update.
        m_sending.clear();
        m_sending.swap(m_participants[i].due);
        for (Replica* pReplica : m_sending) {
            // Checked and looked up again for each replica, because a replica's own calls may
            // change the participants.
            if (i >= m_participants.size())
                break;
            Participant& participant = m_participants[i];
            const auto it = participant.states.find(pReplica);
            // Until these lookups pass, the pointer serves only as a key, since the replica may
            // have been dereplicated after it was queued. If the same pointer was registered again
            // and listed twice, the first pass clears bQueued and the second is skipped.
            if (it == participant.states.end() || !it->second.bQueued)
                continue;
            it->second.bQueued = false;
            if (m_slots.count(pReplica))
                SendDue(participant, *pReplica, it->second, now);
        }
    }
    m_sending.clear();
}

// Null also when the id belongs to an object that is not a replica.
Replica* ReplicaManager::ReplicaOf(NetworkId id) const
{
    return m_pIds ? dynamic_cast<Replica*>(m_pIds->GetObjectFromId(id)) : nullptr;
}

void ReplicaManager::Refuse(const Address& sender, const char* pszWhy)
{
    if (m_refused)
        m_refused(sender, pszWhy);
}

// Decides by record kind first and by owner second. OnReceive lets through ids 40 to 43 only, so
// the default case is the state record. A replica with an unassigned owner accepts state from no
// peer here.
bool ReplicaManager::MayApply(uint8_t nId, const Replica* pReplica, const Address& sender, bool bComplete)
{
    if (!m_bAuthority)
        return true;
    if (!bComplete) {
        Refuse(sender, "a replica record without its id");
        return false;
    }
    switch (nId) {
    case kIdReplicaConstruction:
        Refuse(sender, "a replica construction from a peer");
        return false;
    case kIdReplicaDestruction:
        Refuse(sender, "a replica destruction from a peer");
        return false;
    case kIdReplicaScopeChange:
        Refuse(sender, "a replica scope change from a peer");
        return false;
    default:
        break;
    }
    if (!pReplica) {
        Refuse(sender, "a state record for no replica");
        return false;
    }
    if (!pReplica->IsOwnedBy(sender)) {
        Refuse(sender, "a state record for a replica the peer does not own");
        return false;
    }
    return true;
}

// False means the packet is not a replica record; true means it was taken, even if it was refused
// or cut short.
bool ReplicaManager::OnReceive(const Packet& packet)
{
    if (packet.data.empty())
        return false;
    BitStream in(packet.data.data(), packet.data.size());
    uint32_t nTimestamp = 0;
    uint8_t nId = 0;
    if (packet.data[0] == kIdTimestamp && (!in.IgnoreBits(8) || !in.Read(nTimestamp)))
        return false;
    if (!in.Read(nId) || nId < kIdReplicaConstruction || nId > kIdReplicaScopeChange)
        return false;
    NetworkId id = kUnassignedNetworkId;
    const bool bComplete = in.Read(id);
    // A construction's id may be free here or already held, so its holder is looked up separately
    // and handed to the receiver.
    Replica* pReplica = bComplete && nId != kIdReplicaConstruction ? ReplicaOf(id) : nullptr;
    // MayApply runs even without an id, so that the authority reports the cut record; elsewhere
    // such a record is dropped silently.
    if (!MayApply(nId, pReplica, packet.sender, bComplete) || !bComplete)
        return true;
    switch (nId) {
    case kIdReplicaConstruction:
        if (m_pReceiver)
            m_pReceiver->ReceiveConstruction(in, nTimestamp, id, m_pIds ? m_pIds->GetObjectFromId(id) : nullptr,
                                             packet.sender, *this);
        break;
    case kIdReplicaDestruction:
        if (pReplica)
            pReplica->ReceiveDestruction(in, packet.sender, nTimestamp);
        break;
    case kIdReplicaScopeChange:
        if (pReplica)
            pReplica->ReceiveScopeChange(in, packet.sender, nTimestamp);
        break;
    case kIdReplicaSerialize:
        if (pReplica) {
            uint32_t nLast = 0;
            // The replica is given the time of the previous state record from this sender, or 0
            // for the first one and for senders that are not participants. StateOf may add an
            // entry for a replica never registered here; Dereplicate erases that too.
            if (Participant* pFrom = FindParticipant(packet.sender)) {
                State& state = StateOf(*pFrom, pReplica);
                nLast = state.nLastDeserialize;
                state.nLastDeserialize = GetTime();
            }
            pReplica->Deserialize(in, nTimestamp, nLast, packet.sender);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace net
