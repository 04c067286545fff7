// Hands random bytes to a replica manager as received records (with and
// without a stamp, any id, any network id): construction, state, scope and
// destruction never read past their record and only reach bound replicas.
#include "platform/net/Packet.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Target for records sent to a bound id. Its send methods cancel, so the manager gets nothing to
// send from it, and its receive methods hand the stream to Drain, which tries to read past the
// record's end.
class FuzzReplica final : public net::Replica {
public:
    net::ReplicaResult SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream&, bool&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult SendDestruction(net::BitStream&, const net::Address&, bool&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult ReceiveDestruction(net::BitStream& in, const net::Address&, uint32_t) override
    {
        return Drain(in);
    }
    net::ReplicaResult SendScopeChange(bool, net::BitStream&, uint32_t, const net::Address&, bool&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult ReceiveScopeChange(net::BitStream& in, const net::Address&, uint32_t) override
    {
        return Drain(in);
    }
    net::ReplicaResult Serialize(bool&, net::BitStream&, uint32_t, net::Priority&, net::Reliability&, uint32_t,
                                 const net::Address&, uint32_t&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t, uint32_t, const net::Address&) override
    {
        return Drain(in);
    }

private:
    // Reads floats until one no longer fits, then asks for a string as well, so both kinds of read
    // meet the end of the data. Ten bytes give two floats, and the third read ends the loop.
    static net::ReplicaResult Drain(net::BitStream& in)
    {
        float value = 0;
        while (in.Read(value)) {
        }
        std::string text;
        net::StringCompressor::DecodeString(text, 64, in);
        return net::ReplicaResult::ProcessingDone;
    }
};

class FuzzBuilder final : public net::ReceiveConstructionInterface {
public:
    net::ReplicaResult ReceiveConstruction(net::BitStream& in, uint32_t, net::NetworkId, net::NetworkIdObject*,
                                           const net::Address&, net::ReplicaManager&) override
    {
        std::string name;
        // The limit of 32 includes the terminator, so a decoded name may hold 31 characters at
        // most; a longer one aborts below.
        if (!net::StringCompressor::DecodeString(name, 32, in))
            return net::ReplicaResult::Cancel;
        if (name.size() > 31)
            std::abort();
        return net::ReplicaResult::ProcessingDone;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static net::NetworkIdManager ids;
    // Built once and kept for all inputs. Statics are destroyed in reverse order, so these
    // replicas go before ids, the manager they point to. Ids 0 to 3 are bound; any other id in a
    // record must find nothing.
    static std::vector<std::unique_ptr<FuzzReplica>> bound = [] {
        std::vector<std::unique_ptr<FuzzReplica>> list;
        for (net::NetworkId id = 0; id < 4; ++id) {
            list.push_back(std::make_unique<FuzzReplica>());
            list.back()->SetNetworkIDManager(&ids);
            list.back()->SetNetworkID(id);
        }
        return list;
    }();
    static FuzzBuilder builder;
    // A new manager for each input keeps participants and pending state out of the next run; only
    // ids, the replicas and the builder carry over.
    net::ReplicaManager manager;
    manager.SetNetworkIdManager(&ids);
    manager.SetReceiveConstructionCB(&builder);
    manager.AddParticipant(net::Address::Resolve("127.0.0.1", 9));
    net::Packet packet;
    // Same address as the participant above, so the record comes from a peer the manager knows.
    packet.sender = net::Address::Resolve("127.0.0.1", 9);
    packet.data.assign(data, data + size);
    manager.OnReceive(packet);
    (void)bound;
    return 0;
}
