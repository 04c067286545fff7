#pragma once
#include "platform/net/Address.h"
#include "platform/net/HostPlugin.h"
#include "platform/net/MessageIds.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Net {

// Keeps a server's peers within bounds. It sees every packet before the
// replica manager and the program: a peer may send so many messages a
// second (with a burst saved up while it was quiet), and what it sends
// beyond is dropped unread. Every message of a peer that the server refuses
// (over the rate, not its own to change, not a request a player may make,
// malformed) is counted for that peer; the log hears of refusals at most
// once a second. A peer that runs up too many refusals (each second forgives
// a few) is disconnected with the reason, and what it still had queued is
// dropped. Off, it lets everything through: a client trusts no peer but its
// server, whose messages it checks itself.
class PeerGuard final : public net::HostPlugin {
public:
    struct Limits {
        // Sustained messages a second, and the burst a quiet peer may save.
        // A player at full helm and fire sends a few hundred at most.
        float fMessagesPerSecond = 400.0f;
        float fMessageBurst = 800.0f;
        // Refusals before the peer is cut off; each second forgives some.
        float fRefusalLimit = 100.0f;
        float fRefusalsForgivenPerSecond = 2.0f;
    };
    static constexpr uint32_t kLogIntervalMs = 1000;

    void setEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled; }
    bool isEnabled() const noexcept { return m_bEnabled; }
    void setLimits(const Limits& limits) noexcept { m_limits = limits; }
    const Limits& limits() const noexcept { return m_limits; }
    // Told of each peer cut off, after its connection was closed.
    void setCutOffListener(std::function<void(const net::Address&)> listener) { m_cutOff = std::move(listener); }

    // A message of the peer is refused (the text says why, for the log).
    void refuse(const net::Address& peer, const char* pszWhy);
    void refuse(const net::Address& peer, const char* pszWhy, uint32_t now,
                net::CloseReason reason = net::CloseReason::Refused);
    // Whether the peer may send one more message now; false drops it.
    bool admit(const net::Address& peer, uint32_t now);

    // What was refused of a peer since it connected (kept after a cut-off).
    uint32_t refusals(const net::Address& peer) const;
    uint32_t totalRefusals() const noexcept { return m_nTotalRefusals; }
    bool isCutOff(const net::Address& peer) const;
    uint32_t cutOffCount() const noexcept { return m_nCutOffs; }
    // Forgets every peer (a new session).
    void clear();

    bool OnReceive(const net::Packet& packet) override;
    void OnAttach(net::Host& host) override { m_pHost = &host; }
    void OnDetach() override { m_pHost = nullptr; }
    void OnNewConnection(const net::Address& address) override;
    void OnClosedConnection(const net::Address& address) override;

private:
    struct Record {
        net::Address address;
        float fTokens = 0.0f;
        float fRefusalLoad = 0.0f;
        uint32_t nLastRefill = 0;
        uint32_t nRefusals = 0;
        bool bCutOff = false;
    };
    Record* find(const net::Address& peer);
    const Record* find(const net::Address& peer) const;
    Record& recordOf(const net::Address& peer, uint32_t now);
    void refill(Record& record, uint32_t now) const;
    void log(const Record& record, const char* pszWhy, uint32_t now);
    void cutOff(Record& record, net::CloseReason reason, const char* pszWhy);

    net::Host* m_pHost = nullptr;
    bool m_bEnabled = false;
    Limits m_limits;
    std::vector<Record> m_records;
    std::function<void(const net::Address&)> m_cutOff;
    uint32_t m_nTotalRefusals = 0;
    uint32_t m_nCutOffs = 0;
    uint32_t m_nLastLog = 0;
    bool m_bLogged = false;
    uint32_t m_nUnlogged = 0;
};

} // namespace Net
