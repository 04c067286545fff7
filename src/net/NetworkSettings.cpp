#include "net/NetworkSettings.h"

#include "config/GameOptions.h"

#include <algorithm>

namespace Net {

namespace {

struct Preset {
    uint32_t dwWord;
    int32_t nLevel;
};
constexpr Preset kPresets[] = {{11, 1}, {388, 0}, {635, 2}};

constexpr uint32_t kBaseWord = 3;
constexpr uint32_t kFiniteAmmo = 8;
constexpr uint32_t kInfiniteAmmo = 4;
constexpr uint32_t kInfiniteTorpedoes = 256;
constexpr uint32_t kRealisticTorpedoes = 512;

uint32_t NonNegative(int32_t n)
{
    return uint32_t(std::max(n, 0));
}

} // namespace

void NetworkSettings::takeServerInfo(const NetServerInfo& info)
{
    maxPlayers = int32_t(info.nMaxPlayers);
    maxFrags = int32_t(info.nMaxFrags);
    maxDeaths = int32_t(info.nMaxDeaths);
    missionTime = int32_t(info.nMissionMinutes);
    respawnTime = int32_t(info.nRespawnTime);
    missionId = int32_t(info.nMissionId);
    friendlyFire = (info.dwFlags & NetServerInfo::kFriendlyFire) != 0;
    infinityAmmo = (info.dwFlags & NetServerInfo::kInfiniteAmmo) != 0;
    infinityTorpedos = (info.dwFlags & NetServerInfo::kInfiniteTorpedoes) != 0;
    realisticTorpedos = (info.dwFlags & NetServerInfo::kRealisticTorpedoes) != 0;
}

void NetworkSettings::describe(NetServerInfo& info, uint8_t nModeKind) const
{
    info.nGameMode = nModeKind;
    info.dwFlags = (friendlyFire ? NetServerInfo::kFriendlyFire : 0u) |
                   (infinityAmmo ? NetServerInfo::kInfiniteAmmo : 0u) |
                   (infinityTorpedos ? NetServerInfo::kInfiniteTorpedoes : 0u) |
                   (realisticTorpedos ? NetServerInfo::kRealisticTorpedoes : 0u);
    info.nRespawnTime = NonNegative(respawnTime);
    info.nMaxFrags = NonNegative(maxFrags);
    info.nMaxDeaths = NonNegative(maxDeaths);
    info.nMissionMinutes = NonNegative(missionTime);
    info.nMaxPlayers = NonNegative(maxPlayers);
    info.nMissionId = uint32_t(missionId);
    info.sServerName = serverName;
}

uint32_t NetProfileOptions::matchWord(const NetworkSettings& settings)
{
    uint32_t dwWord = kBaseWord + (settings.infinityAmmo ? kInfiniteAmmo : kFiniteAmmo);
    if (settings.infinityTorpedos)
        dwWord += kInfiniteTorpedoes;
    if (settings.realisticTorpedos)
        dwWord += kRealisticTorpedoes;
    return dwWord;
}

int32_t NetProfileOptions::presetLevel(uint32_t dwWord)
{
    for (const Preset& preset : kPresets)
        if (preset.dwWord == dwWord)
            return preset.nLevel;
    return -1;
}

void NetProfileOptions::apply(CGameOptions& options, const NetworkSettings& settings)
{
    const int32_t nLevel = presetLevel(options.dwComplexity);
    // A preset word whose level was changed by hand is no preset any more:
    // writing it back would change the level too.
    m_dwSaved = nLevel < 0 || uint32_t(nLevel) == options.dwAiComplexity ? options.dwComplexity : 0;
    options.dwComplexity = matchWord(settings);
    if (const int32_t nNew = presetLevel(options.dwComplexity); nNew >= 0)
        options.dwAiComplexity = uint32_t(nNew);
}

bool NetProfileOptions::restore(CGameOptions& options)
{
    if (m_dwSaved == 0)
        return false;
    options.dwComplexity = m_dwSaved;
    if (const int32_t nLevel = presetLevel(m_dwSaved); nLevel >= 0)
        options.dwAiComplexity = uint32_t(nLevel);
    m_dwSaved = 0;
    return true;
}

} // namespace Net
