#pragma once
#include "platform/net/Address.h"
#include "platform/net/BitStream.h"
#include "platform/net/MessageIds.h"
#include "platform/net/NetworkIdManager.h"

#include <cstdint>

namespace net {

// What a replica's operation reports: the record was written or read, or
// nothing is sent and nothing changes.
enum class ReplicaResult : int { Failed = 0, ProcessingDone = 1, Cancel = 2 };

// An object that the replica manager constructs, updates and destroys on the
// other peers. Its id comes from the network-id manager; the operations write
// and read its own part of each record.
class Replica : public NetworkIdObject {
public:
    virtual ReplicaResult SendConstruction(uint32_t nCurrentTime, const Address& to, uint32_t& nFlags, BitStream& out,
                                           bool& bIncludeTimestamp) = 0;
    virtual ReplicaResult SendDestruction(BitStream& out, const Address& to, bool& bIncludeTimestamp) = 0;
    virtual ReplicaResult ReceiveDestruction(BitStream& in, const Address& from, uint32_t nTimestamp) = 0;
    virtual ReplicaResult SendScopeChange(bool bInScope, BitStream& out, uint32_t nCurrentTime, const Address& to,
                                          bool& bIncludeTimestamp) = 0;
    virtual ReplicaResult ReceiveScopeChange(BitStream& in, const Address& from, uint32_t nTimestamp) = 0;
    virtual ReplicaResult Serialize(bool& bSendTimestamp, BitStream& out, uint32_t nLastSendTime, Priority& priority,
                                    Reliability& reliability, uint32_t nCurrentTime, const Address& to,
                                    uint32_t& nFlags) = 0;
    virtual ReplicaResult Deserialize(BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                      const Address& from) = 0;
    virtual int GetSortPriority() const { return 0; }
    // The peer whose orders the replica's object follows; unassigned for
    // what the authority controls itself. On the authority only the owner's
    // state records reach the replica.
    virtual Address GetOwnerAddress() const { return Address::Unassigned(); }
    bool IsOwnedBy(const Address& peer) const
    {
        const Address owner = GetOwnerAddress();
        return owner.IsAssigned() && owner == peer;
    }
};

class ReplicaManager;

// Who builds the local copy when a construction arrives.
class ReceiveConstructionInterface {
public:
    virtual ~ReceiveConstructionInterface() = default;
    // in stands at the replica's own record; existing is the object that
    // already holds the id here, if any.
    virtual ReplicaResult ReceiveConstruction(BitStream& in, uint32_t nTimestamp, NetworkId id,
                                              NetworkIdObject* pExisting, const Address& sender,
                                              ReplicaManager& manager) = 0;
};

} // namespace net
