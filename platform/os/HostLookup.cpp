/*
 * Resolves host names to IPv4 addresses, each on a detached thread of its own. The worker fills
 * the shared result first and then calls the completion with the handle and status word, so the
 * caller must leave the result alone until that call.
 */
#include "platform/os/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace os {

namespace {

// Counts from 1, which keeps 0 free to mean that no look-up was started.
std::atomic<uintptr_t> s_nNextHandle{1};

// Fills the result; the status word of the look-up.
uint32_t Resolve(const std::string& sName, HostLookupResult& result)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* pList = nullptr;
    if (getaddrinfo(sName.c_str(), nullptr, &hints, &pList) != 0 || !pList)
        return HostLookup::kNotFound << 16;
    for (const addrinfo* p = pList; p; p = p->ai_next)
        if (p->ai_family == AF_INET && p->ai_addr) {
            const uint32_t address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
            // Keeps the resolver's order while dropping repeated addresses.
            if (std::find(result.addresses.begin(), result.addresses.end(), address) == result.addresses.end())
                result.addresses.push_back(address);
        }
    freeaddrinfo(pList);
    if (!result.addresses.empty()) {
        char text[INET_ADDRSTRLEN] = {};
        in_addr first{};
        first.s_addr = result.addresses.front();
        if (inet_ntop(AF_INET, &first, text, sizeof(text)))
            result.sDotted = text;
    }
    // The name with its terminator plus 4 bytes per address: "host" with one address gives 4 + 1 +
    // 4 = 9. The cap below keeps a large size out of the error half.
    const size_t size = sName.size() + 1 + result.addresses.size() * sizeof(uint32_t);
    return uint32_t(std::min<size_t>(size, 0xFFFF));
}

} // namespace

uintptr_t HostLookup::Start(const std::string& sName, std::shared_ptr<HostLookupResult> pResult, Notify notify)
{
    if (!pResult)
        return 0;
    const uintptr_t nHandle = s_nNextHandle.fetch_add(1);
    try {
        // Name and result are captured by value, so they outlive the caller's own copies. The
        // completion may run before Start has returned the handle.
        std::thread([sName, pResult, notify = std::move(notify), nHandle] {
            const uint32_t dwStatus = Resolve(sName, *pResult);
            if (notify)
                notify(nHandle, dwStatus);
        }).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    return nHandle;
}

} // namespace os
