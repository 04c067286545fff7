#pragma once
#include "core/StringA.h"
#include "net/NetServerInfo.h"

#include <cstdint>
#include <vector>

class CGameOptions;

namespace Net {

// The vessel types the hosting page chose: the names, and the bots' and the
// players' indices into them (the team mode reads the lists).
struct NetNavalTypeChoice {
    const std::vector<StringA>* pNames = nullptr;
    const int32_t* pBotIndices = nullptr;
    int32_t nBotCount = 0;
    const int32_t* pPlayerIndices = nullptr;
    int32_t nPlayerCount = 0;
};

// What describes one network game.
struct NetworkSettings {
    bool autoAttack = false;
    bool friendlyFire = false;
    bool infinityAmmo = false;
    bool infinityTorpedos = false;
    bool realisticTorpedos = false;
    int32_t maxPlayers = 16;
    int32_t numBots = 0;
    int32_t maxFrags = 999;
    int32_t maxDeaths = 999;
    int32_t missionTime = 120;
    int32_t respawnTime = 0;
    int32_t missionId = -1;
    StringA serverName = "DefaultServer";
    StringA password;
    StringA environmentName = "sunset1.xml";
    // Owned by the caller; read once when the settings are applied.
    const NetNavalTypeChoice* navalTypes = nullptr;

    // The advertised values of a found server.
    void takeServerInfo(const NetServerInfo& info);
    // The rules a server advertises.
    void describe(NetServerInfo& info, uint8_t nModeKind) const;
};

// The profile's game-option word during a match: the match's rules replace
// the player's own word, which comes back when the game is left. The three
// difficulty presets carry their level with them.
class NetProfileOptions {
public:
    // The word the rules of a match ask for.
    static uint32_t matchWord(const NetworkSettings& settings);
    // The preset's level, or -1 when the word is no preset.
    static int32_t presetLevel(uint32_t dwWord);

    // Remembers the player's word and writes the match's.
    void apply(CGameOptions& options, const NetworkSettings& settings);
    // Writes a remembered word back; false when there was nothing to restore.
    bool restore(CGameOptions& options);
    uint32_t remembered() const noexcept { return m_dwSaved; }

private:
    // 0: nothing to restore.
    uint32_t m_dwSaved = 0;
};

} // namespace Net
