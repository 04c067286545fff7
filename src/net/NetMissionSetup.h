#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "platform/net/BitStream.h"

#include <cstdint>
#include <vector>

namespace Net {

// Message 89: how a joining client builds the server's mission.
struct NetMissionSetup {
    static constexpr uint8_t kNoType = 255;
    // A record beyond these bounds is refused whole before anything is built
    // from it: no game of ours comes near them.
    static constexpr size_t kMaxNavalTypes = 32;
    static constexpr size_t kMaxIslands = 32;
    static constexpr size_t kMaxIcebergs = 32;
    static constexpr size_t kMaxPlayers = 64;
    static constexpr size_t kMaxNameLength = 64;
    static constexpr float kMaxCoordinate = 1.0e6f;
    struct Placed {
        StringA sName;
        float3 vcPosition;
        float3 vcDirection;
    };
    struct Player {
        StringA sName;
        // Into navalTypes; kNoType when absent.
        uint8_t nTypeIndex = kNoType;
        int32_t nFrags = 0;
        int32_t nDeaths = 0;
    };

    // The environment file's check value; all bits set when unreadable.
    uint32_t dwEnvironmentCheck = 0xFFFFFFFFu;
    StringA sEnvironment;
    std::vector<StringA> navalTypes;
    std::vector<Placed> islands;
    std::vector<Placed> icebergs;
    std::vector<Player> players;
    // The team mode's bots' and players' lists (only with bTeamLists).
    bool bTeamLists = false;
    std::vector<uint8_t> bots;
    std::vector<uint8_t> teamPlayers;

    void write(net::BitStream& s) const;
    // The team lists are read when bTeamLists is set before the call and
    // the record goes on after its players (else both stay empty). A
    // record without a vessel type, with a count or a name past its bound,
    // or with a place or direction that is not finite or out of range is
    // refused (pszWhy, when given, says why); a player's type index outside
    // the list becomes kNoType.
    bool read(net::BitStream& s, const char** pszWhy = nullptr);
};

} // namespace Net
