#include "net/PeerRefusals.h"

#include "core/Logger.h"

#include <algorithm>

namespace Net {

namespace {
constexpr const char* kRefusalsLog = "NET\\PeerRefusals";
// Kinds of refusal logged per peer: a peer cannot grow the list.
constexpr size_t kMaxLoggedKinds = 32;
}

PeerRefusals::Peer& PeerRefusals::find(const net::Address& from, uint32_t now)
{
    const auto it = std::find_if(m_peers.begin(), m_peers.end(), [&](const Peer& p) { return p.address == from; });
    if (it != m_peers.end())
        return *it;
    if (m_peers.size() >= kMaxPeers)
        m_peers.erase(std::min_element(m_peers.begin(), m_peers.end(), [&](const Peer& a, const Peer& b) {
            return now - a.tWindow > now - b.tWindow;
        }));
    m_peers.push_back(Peer{from, now, 0, {}});
    return m_peers.back();
}

bool PeerRefusals::refuse(const net::Address& from, const char* pszWhat, uint32_t now)
{
    Peer& peer = find(from, now);
    if (now - peer.tWindow >= kWindowMs) {
        peer.tWindow = now;
        peer.nCount = 0;
    }
    ++peer.nCount;
    const std::string sWhat = pszWhat ? pszWhat : "";
    if (std::find(peer.logged.begin(), peer.logged.end(), sWhat) == peer.logged.end() &&
        peer.logged.size() < kMaxLoggedKinds) {
        peer.logged.push_back(sWhat);
        Logger::Instance().Log(Logger::Warning, kRefusalsLog, __LINE__,
                               "Refused a message from %s: %s (further ones of the kind are not logged)",
                               from.ToString().c_str(), sWhat.c_str());
    }
    return peer.nCount >= kLimit;
}

uint32_t PeerRefusals::count(const net::Address& from) const
{
    for (const Peer& peer : m_peers)
        if (peer.address == from)
            return peer.nCount;
    return 0;
}

} // namespace Net
