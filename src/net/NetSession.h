#pragma once
#include "core/StringA.h"
#include "net/NetServerInfo.h"
#include "platform/net/Address.h"
#include "platform/net/BitStream.h"
#include "platform/net/NetworkIdManager.h"

#include <array>
#include <list>
#include <vector>

namespace net {
class ReplicaManager;
}

namespace Net {

// A construction that came before the object it is for; kept to be handed
// to the object creator again, exactly as it first arrived.
struct StoredConstruction {
    // From the construction kind to the end.
    net::BitStream stream;
    uint32_t nStamp = 0;
    net::NetworkId id = net::kUnassignedNetworkId;
    net::NetworkIdObject* pExisting = nullptr;
    net::Address sender;
    net::ReplicaManager* pManager = nullptr;
};

// A server found by the local-network search.
struct NetServerRecord {
    net::Address address;
    std::array<uint8_t, NetServerInfo::kSize> info{};
    uint32_t nPing = 0;
    // When the ping went out; 0 once the pong came back.
    uint32_t nPingSent = 0;
};

class NetSystem;

// What one session keeps: early constructions, the vessel types of the
// game, and the servers the search found.
class NetSession {
public:
    // Older constructions give way (logged) once this many wait.
    static constexpr size_t kMaxStored = 64;

    explicit NetSession(NetSystem& system) : m_system(system) {}

    std::list<StoredConstruction>& stored() noexcept { return m_stored; }
    void store(StoredConstruction construction);
    void clearStored() { m_stored.clear(); }

    std::vector<StringA>& navalTypes() noexcept { return m_navalTypes; }
    const std::vector<StringA>& navalTypes() const noexcept { return m_navalTypes; }
    std::vector<NetServerRecord>& servers() noexcept { return m_servers; }
    NetSystem& system() const noexcept { return m_system; }

private:
    NetSystem& m_system;
    std::list<StoredConstruction> m_stored;
    std::vector<StringA> m_navalTypes;
    std::vector<NetServerRecord> m_servers;
};

} // namespace Net
