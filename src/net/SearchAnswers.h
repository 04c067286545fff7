#pragma once
#include "platform/net/Address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Net {

// The local-network search as this game speaks it. A request is the byte 90
// padded with zeros to the length of the server's description, so that an
// answer is never longer than what asked for it; a server answers only that
// form, and only a few times a second to any one address and a bounded
// number of times a second in all: nobody can aim its answers at a third
// party in bulk.
class SearchAnswers {
public:
    static constexpr size_t kRequestBytes = 82;
    // Answers one address may have at once, and how often it earns one more.
    static constexpr uint32_t kBurst = 4;
    static constexpr uint32_t kRefillMs = 500;
    // Answers a second to everybody together.
    static constexpr uint32_t kPerSecond = 64;
    // Addresses remembered; the one heard from longest ago makes room.
    static constexpr size_t kMaxSenders = 256;

    // The data of a request.
    static std::array<uint8_t, kRequestBytes> request();
    // True when the data after the message id is a request of the game's own
    // form.
    static bool isRequest(const uint8_t* pData, size_t nBytes);

    // True when the address may have an answer now (and counts it).
    bool allow(const net::Address& sender, uint32_t now);

private:
    struct Sender {
        uint32_t ip = 0;
        uint32_t nTokens = 0;
        uint32_t tRefilled = 0;
    };

    std::vector<Sender> m_senders;
    uint32_t m_tSecond = 0;
    uint32_t m_nThisSecond = 0;
    bool m_bStarted = false;
};

} // namespace Net
