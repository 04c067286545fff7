#pragma once
#include "platform/net/Address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Net {

// Messages refused from peers, by peer: a value no game sends (not finite,
// out of range, a count past its bound) refuses the whole message. The first
// refusal of a kind from a peer is logged, later ones only counted; a peer
// that keeps sending such within a short time has crossed the limit, and
// the caller lets it go.
class PeerRefusals {
public:
    static constexpr uint32_t kLimit = 16;
    static constexpr uint32_t kWindowMs = 10000;
    // Peers remembered; the one heard from longest ago makes room.
    static constexpr size_t kMaxPeers = 64;

    // Counts a refusal (logging the first of its kind from the peer); true
    // once the peer has reached the limit within the window.
    bool refuse(const net::Address& from, const char* pszWhat, uint32_t now);
    // Refusals counted for the peer in its current window.
    uint32_t count(const net::Address& from) const;
    void clear() { m_peers.clear(); }

private:
    struct Peer {
        net::Address address;
        uint32_t tWindow = 0;
        uint32_t nCount = 0;
        std::vector<std::string> logged;
    };

    Peer& find(const net::Address& from, uint32_t now);

    std::vector<Peer> m_peers;
};

} // namespace Net
