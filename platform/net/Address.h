#pragma once
#include <cstdint>
#include <string>

namespace net {

// A peer's IPv4 address (in network byte order, as the socket gives it) and
// port. All bits set means unassigned.
struct Address {
    uint32_t ip = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    static Address Unassigned() noexcept { return {}; }
    // "a.b.c.d" or a host name, resolved; unassigned when it cannot be.
    static Address Resolve(const std::string& sHost, uint16_t port);

    bool IsAssigned() const noexcept { return ip != 0xFFFFFFFFu || port != 0xFFFF; }
    // "a.b.c.d:port", or "a.b.c.d" without the port.
    std::string ToString(bool bWithPort = true) const;

    friend bool operator==(const Address& a, const Address& b) noexcept { return a.ip == b.ip && a.port == b.port; }
    friend bool operator!=(const Address& a, const Address& b) noexcept { return !(a == b); }
    friend bool operator<(const Address& a, const Address& b) noexcept
    {
        return a.ip != b.ip ? a.ip < b.ip : a.port < b.port;
    }
};

// Milliseconds of a steady clock, wrapping at 32 bits; every stamp on the
// wire is in this time.
uint32_t GetTime() noexcept;

} // namespace net
