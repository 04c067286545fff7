#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace os {

// What a finished host look-up found.
struct HostLookupResult {
    // The host's IPv4 addresses in network byte order; empty when it has none.
    std::vector<uint32_t> addresses;
    // The first of them as dotted text.
    std::string sDotted;
};

// Host-name look-ups that never block the caller: each runs on a worker
// thread of its own, writes its own result and then reports its handle and
// status through the completion, called on that worker thread.
class HostLookup {
public:
    // The status word: an error code in the upper 16 bits (0 on success),
    // the size of the result in the lower 16.
    using Notify = std::function<void(uintptr_t nHandle, uint32_t dwStatus)>;

    static constexpr uint32_t kNotFound = 11001;

    // Never 0; 0 when no worker could be started (nothing is reported then).
    static uintptr_t Start(const std::string& sName, std::shared_ptr<HostLookupResult> pResult, Notify notify);
};

} // namespace os
