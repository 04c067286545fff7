/*
 * Resolves and prints IPv4 peer addresses and supplies the millisecond clock.
 */
#include "platform/net/Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace net {

Address Address::Resolve(const std::string& sHost, uint16_t port)
{
    Address address;
    in_addr parsed{};
    // A dotted address is taken as it is, without a resolver lookup that could block.
    if (inet_pton(AF_INET, sHost.c_str(), &parsed) == 1) {
        address.ip = parsed.s_addr;
        address.port = port;
        return address;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. The first
    // result is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* pList = nullptr;
    if (sHost.empty() || getaddrinfo(sHost.c_str(), nullptr, &hints, &pList) != 0 || !pList)
        return address;
    address.ip = reinterpret_cast<const sockaddr_in*>(pList->ai_addr)->sin_addr.s_addr;
    address.port = port;
    freeaddrinfo(pList);
    return address;
}

std::string Address::ToString(bool bWithPort) const
{
    in_addr in{};
    in.s_addr = ip;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof(text));
    std::string sText = text;
    if (bWithPort)
        sText += ":" + std::to_string(port);
    return sText;
}

uint32_t GetTime() noexcept
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which wrap after about 49.7 days, so compare stamps by
    // unsigned difference.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace net
