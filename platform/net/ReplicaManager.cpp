#include "platform/net/ReplicaManager.h"

#include "platform/net/Host.h"
#include "platform/net/Packet.h"

#include <algorithm>

namespace net {

ReplicaManager::Participant* ReplicaManager::FindParticipant(const Address& address)
{
    for (Participant& participant : m_participants)
        if (participant.address == address)
            return &participant;
    return nullptr;
}

const ReplicaManager::Participant* ReplicaManager::FindParticipant(const Address& address) const
{
    return const_cast<ReplicaManager*>(this)->FindParticipant(address);
}

void ReplicaManager::AddParticipant(const Address& address)
{
    if (!address.IsAssigned() || FindParticipant(address))
        return;
    m_participants.push_back(Participant{address, {}, {}});
    Participant& added = m_participants.back();
    for (const Registered& entry : m_replicas) {
        State& state = added.states[entry.pReplica];
        state.bInScope = m_bDefaultScope;
        state.bConstructPending = m_bAutoConstruct && entry.bToNewParticipants;
    }
}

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

void ReplicaManager::Clear()
{
    m_participants.clear();
    m_replicas.clear();
}

ReplicaManager::Registered& ReplicaManager::Register(Replica* pReplica)
{
    for (Registered& entry : m_replicas)
        if (entry.pReplica == pReplica)
            return entry;
    // Kept in sort order (higher first), then in arrival order.
    const auto at = std::find_if(m_replicas.begin(), m_replicas.end(), [&](const Registered& entry) {
        return entry.pReplica->GetSortPriority() < pReplica->GetSortPriority();
    });
    Registered& entry = *m_replicas.insert(at, Registered{pReplica, false});
    for (Participant& participant : m_participants)
        participant.states[pReplica].bInScope = m_bDefaultScope;
    return entry;
}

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
    if (bIsCopy) {
        if (Participant* pFrom = FindParticipant(address))
            pFrom->states[pReplica].bConstructed = true;
        return;
    }
    if (bBroadcast)
        entry.bToNewParticipants = true;
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        State& state = participant.states[pReplica];
        if (!state.bConstructed)
            state.bConstructPending = true;
    });
}

void ReplicaManager::Destruct(Replica* pReplica, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        const auto it = participant.states.find(pReplica);
        if (it == participant.states.end())
            return;
        if (it->second.bConstructed && pReplica->GetNetworkID() != kUnassignedNetworkId) {
            m_body.Reset();
            bool bTimestamp = false;
            if (pReplica->SendDestruction(m_body, participant.address, bTimestamp) == ReplicaResult::ProcessingDone)
                SendRecord(participant.address, kIdReplicaDestruction, pReplica->GetNetworkID(), m_body, bTimestamp,
                           Priority::High, Reliability::ReliableOrdered);
        }
        it->second = State{};
        it->second.bInScope = m_bDefaultScope;
    });
    if (bBroadcast)
        for (Registered& entry : m_replicas)
            if (entry.pReplica == pReplica)
                entry.bToNewParticipants = false;
}

void ReplicaManager::Dereplicate(Replica* pReplica)
{
    m_replicas.erase(std::remove_if(m_replicas.begin(), m_replicas.end(),
                                    [&](const Registered& entry) { return entry.pReplica == pReplica; }),
                     m_replicas.end());
    for (Participant& participant : m_participants)
        participant.states.erase(pReplica);
}

void ReplicaManager::SetScope(Replica* pReplica, bool bInScope, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    Register(pReplica);
    ForTargets(address, bBroadcast, [&](Participant& participant) {
        State& state = participant.states[pReplica];
        if (state.bInScope != bInScope) {
            state.bInScope = bInScope;
            state.bScopePending = state.bConstructed || state.bConstructPending;
        }
    });
}

void ReplicaManager::SignalSerializeNeeded(Replica* pReplica, const Address& address, bool bBroadcast)
{
    if (!pReplica)
        return;
    Register(pReplica);
    ForTargets(address, bBroadcast,
               [&](Participant& participant) { participant.states[pReplica].bSerializePending = true; });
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

void ReplicaManager::SendRecord(const Address& to, uint8_t nId, NetworkId id, const BitStream& body, bool bTimestamp,
                                Priority priority, Reliability reliability)
{
    if (!m_pHost)
        return;
    BitStream record;
    if (bTimestamp) {
        record.Write(uint8_t(kIdTimestamp));
        record.Write(GetTime());
    }
    record.Write(nId);
    record.Write(id);
    record.WriteBits(body.GetData(), body.GetNumberOfBitsUsed());
    m_pHost->Send(record, priority, reliability, 0, to, false);
}

void ReplicaManager::SendDue(Participant& participant, Registered& entry, uint32_t now)
{
    Replica* pReplica = entry.pReplica;
    State& state = participant.states[pReplica];
    const NetworkId id = pReplica->GetNetworkID();
    if (id == kUnassignedNetworkId)
        return;
    if (state.bConstructPending) {
        state.bConstructPending = false;
        m_body.Reset();
        uint32_t nFlags = 0;
        bool bTimestamp = false;
        if (pReplica->SendConstruction(now, participant.address, nFlags, m_body, bTimestamp) !=
            ReplicaResult::ProcessingDone)
            return;
        SendRecord(participant.address, kIdReplicaConstruction, id, m_body, bTimestamp, Priority::High,
                   Reliability::ReliableOrdered);
        state.bConstructed = true;
    }
    if (!state.bConstructed)
        return;
    if (state.bScopePending) {
        state.bScopePending = false;
        m_body.Reset();
        bool bTimestamp = false;
        if (pReplica->SendScopeChange(state.bInScope, m_body, now, participant.address, bTimestamp) ==
            ReplicaResult::ProcessingDone)
            SendRecord(participant.address, kIdReplicaScopeChange, id, m_body, bTimestamp, Priority::High,
                       Reliability::ReliableOrdered);
    }
    if (state.bSerializePending && state.bInScope) {
        state.bSerializePending = false;
        m_body.Reset();
        bool bTimestamp = false;
        Priority priority = Priority::High;
        Reliability reliability = Reliability::ReliableOrdered;
        uint32_t nFlags = 0;
        if (pReplica->Serialize(bTimestamp, m_body, state.nLastSendTime, priority, reliability, now,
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
    // A replica's operation may construct or drop others: walk a copy.
    const std::vector<Registered> replicas = m_replicas;
    for (Participant& participant : m_participants)
        for (Registered entry : replicas)
            if (std::any_of(m_replicas.begin(), m_replicas.end(),
                            [&](const Registered& r) { return r.pReplica == entry.pReplica; }))
                SendDue(participant, entry, now);
}

Replica* ReplicaManager::ReplicaOf(NetworkId id) const
{
    return m_pIds ? dynamic_cast<Replica*>(m_pIds->GetObjectFromId(id)) : nullptr;
}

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
    if (!in.Read(id))
        return true;
    switch (nId) {
    case kIdReplicaConstruction:
        if (m_pReceiver)
            m_pReceiver->ReceiveConstruction(in, nTimestamp, id, m_pIds ? m_pIds->GetObjectFromId(id) : nullptr,
                                             packet.sender, *this);
        break;
    case kIdReplicaDestruction:
        if (Replica* pReplica = ReplicaOf(id))
            pReplica->ReceiveDestruction(in, packet.sender, nTimestamp);
        break;
    case kIdReplicaScopeChange:
        if (Replica* pReplica = ReplicaOf(id))
            pReplica->ReceiveScopeChange(in, packet.sender, nTimestamp);
        break;
    case kIdReplicaSerialize:
        if (Replica* pReplica = ReplicaOf(id)) {
            Participant* pFrom = FindParticipant(packet.sender);
            uint32_t nLast = 0;
            if (pFrom) {
                nLast = pFrom->lastDeserialize[id];
                pFrom->lastDeserialize[id] = GetTime();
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
