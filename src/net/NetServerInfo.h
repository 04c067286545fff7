#pragma once
#include "core/StringA.h"

#include <array>
#include <cstdint>

namespace Net {

// The 82-byte description a server gives in answer to a local-network
// search. Packed little-endian on the wire; zeros past the name.
struct NetServerInfo {
    static constexpr size_t kSize = 82;
    static constexpr uint8_t kTag = 91;
    enum Flags : uint32_t {
        kFriendlyFire = 1u << 0,
        kInfiniteAmmo = 1u << 3,
        kInfiniteTorpedoes = 1u << 4,
        kRealisticTorpedoes = 1u << 5,
        kPassword = 1u << 6,
    };

    uint8_t nGameMode = 0;
    uint32_t dwFlags = 0;
    uint32_t nRespawnTime = 0;
    uint32_t nMaxFrags = 0;
    uint32_t nMaxDeaths = 0;
    uint32_t nMissionMinutes = 0;
    uint32_t nMaxPlayers = 0;
    uint32_t nPlayers = 0;
    uint32_t nMissionId = 0;
    // At most 31 characters travel.
    StringA sServerName;
    std::array<uint8_t, 16> passwordDigest{};

    // Sets the flag and the digest of up to 80 bytes of the password; an
    // empty password clears both.
    void setPassword(const StringA& sPassword);
    std::array<uint8_t, kSize> toBytes() const;
    // False unless the bytes are 82 long and start with the tag.
    bool fromBytes(const uint8_t* pData, size_t nBytes);
};

} // namespace Net
