#pragma once
#include "platform/net/Address.h"

#include <cstdint>
#include <vector>

namespace net {

// One received message: its bytes (first the id, or the stamp marker) and
// where it came from. A stamp at the front is already in this machine's time.
struct Packet {
    Address sender;
    std::vector<uint8_t> data;

    uint32_t Length() const noexcept { return uint32_t(data.size()); }
};

} // namespace net
