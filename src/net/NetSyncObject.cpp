/*
 * Gives a replica its base behaviour: finding its network system, entering and leaving that
 * system's object list, announcing its construction and destruction, and framing, sending and
 * vetting events. Nearly all of it goes through GetSystem, and the methods do nothing or give a
 * neutral answer when that returns null. Record methods that a kind does not override write and
 * read nothing.
 */
#include "net/NetSyncObject.h"

#include "net/NetGameMode.h"
#include "net/NetMessages.h"
#include "net/NetObjectList.h"
#include "net/NetSystem.h"
#include "platform/net/MessageIds.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>

namespace Net {

NetSystem* NetSyncObject::GetSystem() const
{
    // Tested before the fallback: a detached replica also has a null m_pSystem and would otherwise
    // reach for the program's instance, which may be the very system being destroyed.
    if (m_bDetached)
        return nullptr;
    return m_pSystem ? m_pSystem : NetSystem::instance();
}

NetSyncObject::~NetSyncObject()
{
    // A replica outliving its system was detached, so neither the list nor the manager is touched.
    // By now the derived part is gone and its destruction record can no longer be written; that is
    // why DestructEverywhere has to run earlier.
    if (NetSystem* pSystem = GetSystem()) {
        pSystem->getObjectList().remove(this);
        if (net::ReplicaManager* pManager = pSystem->getReplicaManager())
            pManager->Dereplicate(this);
    }
}

net::ReplicaResult NetSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream&, bool&)
{
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::SendDestruction(net::BitStream&, const net::Address&, bool&)
{
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::ReceiveDestruction(net::BitStream&, const net::Address&, uint32_t)
{
    CAbstract3DObject* pParent = GetParentObject();
    // The release deletes this replica with its parent: nothing after it.
    if (pParent && IsParentNetworkCopy())
        pParent->Release();
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::SendScopeChange(bool, net::BitStream&, uint32_t, const net::Address&, bool&)
{
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::ReceiveScopeChange(net::BitStream&, const net::Address&, uint32_t)
{
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::Serialize(bool&, net::BitStream&, uint32_t, net::Priority&, net::Reliability&,
                                            uint32_t, const net::Address&, uint32_t&)
{
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSyncObject::Deserialize(net::BitStream&, uint32_t, uint32_t, const net::Address&)
{
    return net::ReplicaResult::ProcessingDone;
}

void NetSyncObject::ReceiveMessage(net::BitStream&, const net::Address&) {}

bool NetSyncObject::IsAuthoritative() const
{
    const NetSystem* pSystem = GetSystem();
    return pSystem && pSystem->isAuthority();
}

net::Address NetSyncObject::OwnerOf(const CAbstract3DObject* pObject) const
{
    const NetSystem* pSystem = GetSystem();
    const NetGameMode* pMode = pSystem ? pSystem->getGameMode() : nullptr;
    return pMode && pObject ? pMode->ownerOf(pObject) : net::Address::Unassigned();
}

net::Address NetSyncObject::GetOwnerAddress() const
{
    return OwnerOf(GetParentObject());
}

const char* NetSyncObject::RefusalOf(net::BitStream& in, const net::Address& sender) const
{
    // The kind is read here just to choose the verdict. The offset is put back whatever the
    // outcome, so the receiver of the event reads the kind again for itself.
    const uint32_t nAt = in.GetReadOffset();
    uint8_t nKind = 0;
    const char* pszWhy = in.Read(nKind) ? RefuseEvent(nKind, in, sender) : "an event without its kind";
    in.SetReadOffset(nAt);
    return pszWhy;
}

const char* NetSyncObject::RefuseEvent(uint8_t, net::BitStream&, const net::Address&) const
{
    return "an event for an object that takes none from players";
}

bool NetSyncObject::HasPayload(const net::BitStream& in, uint32_t nBits)
{
    const uint32_t nUnread = in.GetNumberOfUnreadBits();
    // Allows up to seven bits of padding: for nBits = 33, anything from 33 to 40 unread bits
    // passes and 41 does not.
    return nUnread >= nBits && nUnread < nBits + 8;
}

void NetSyncObject::Add(NetObjectList& list, NetSyncObject* pReplica)
{
    // Create has already run the kind's constructor, so inside that constructor GetSystem still
    // answers with the program's instance; from here on it answers with the list's owner.
    pReplica->m_pSystem = list.owner();
    list.add(pReplica);
}

void NetSyncObject::Destroy(NetSyncObject* pReplica, NetObjectList& list)
{
    if (!pReplica)
        return;
    list.remove(pReplica);
    // Has to come before the delete, while the whole object is there to write its destruction
    // record. The base destructor then asks the list to remove the replica once more.
    pReplica->DestructEverywhere();
    delete pReplica;
}

void NetSyncObject::ConstructEverywhere()
{
    NetSystem* pSystem = GetSystem();
    if (!pSystem || !pSystem->isAuthority() || !pSystem->getReplicaManager())
        return;
    // Set ahead of Construct, so that the replica has its id when it is announced.
    SetNetworkIDManager(pSystem->getNetworkIdManager());
    pSystem->getReplicaManager()->Construct(this, false, net::Address::Unassigned(), true);
}

void NetSyncObject::DestructEverywhere()
{
    NetSystem* pSystem = GetSystem();
    if (pSystem && pSystem->isAuthority() && pSystem->getReplicaManager())
        pSystem->getReplicaManager()->Destruct(this, net::Address::Unassigned(), true);
}

void NetSyncObject::BeginEvent(net::BitStream& out, uint8_t nKind) const
{
    Msg::writeReplicaEvent(out, net::GetTime(), GetNetworkID(), nKind);
}

bool NetSyncObject::SendEvent(const net::BitStream& event, const net::Address& exclude) const
{
    NetSystem* pSystem = GetSystem();
    // Without an id the other side could not tell which replica the event is for.
    if (GetNetworkID() == net::kUnassignedNetworkId || !pSystem || !pSystem->getPeer())
        return false;
    net::Host& peer = *pSystem->getPeer();
    // A client has one connection, at index 0, and exclude plays no part. For the server the same
    // argument names the peer left out of the broadcast.
    if (pSystem->isClient())
        return peer.Send(event, net::Priority::High, net::Reliability::Reliable, 0, peer.GetSystemAddressFromIndex(0),
                         false);
    if (pSystem->isAuthority())
        return peer.Send(event, net::Priority::High, net::Reliability::Reliable, 0, exclude, true);
    return false;
}

void NetSyncObject::Refuse(const net::Address& from, const char* pszWhat) const
{
    if (NetSystem* pSystem = GetSystem())
        pSystem->refuseMessage(from, pszWhat);
}

bool NetSyncObject::ReadEventStamp(net::BitStream& in, uint32_t& nStamp)
{
    // The stamp is at the very start of the stream, ahead of the current position, hence the jump
    // to 0 and back. nStamp is written only on success.
    const uint32_t nAt = in.GetReadOffset();
    in.SetReadOffset(0);
    uint8_t nMarker = 0;
    uint32_t nTime = 0;
    const bool bOk = in.Read(nMarker) && nMarker == net::kIdTimestamp && in.Read(nTime);
    in.SetReadOffset(nAt);
    if (bOk)
        nStamp = nTime;
    return bOk;
}

float NetSyncObject::AgeSeconds(uint32_t now, uint32_t nStamp)
{
    // The unsigned difference survives the clock's wrap: now = 5 and a stamp of 0xFFFFFFFB give 10
    // ms, or 0.01 s. A stamp 10 ms ahead of now gives about 4.29 million seconds instead.
    return float(double(uint32_t(now - nStamp)) * 0.001);
}

float NetSyncObject::PredictionAge(uint32_t now, uint32_t nStamp)
{
    // Signed: a stamp a little ahead of this clock is no age at all, not
    // the whole range of the clock.
    const int32_t nDelay = std::max<int32_t>(0, int32_t(now - nStamp));
    // With now = 1000, a stamp of 900 gives 0.1 s, one of 100 gives 0.5 s rather than 0.9, and one
    // of 1010 gives 0.
    return std::min(float(nDelay) * 0.001f, kMaxAge);
}

} // namespace Net
