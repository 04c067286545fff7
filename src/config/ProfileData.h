#pragma once
#include "config/GameOptions.h"
#include "config/MissionAggregatedStats.h"
#include "config/MultiplayerStats.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// What a profile keeps in its "userinfo.xml": identity, options, ranks and
// mission statistics. The folder and the snapshot folder are worked out at
// run time and never written.
class sProfileData : public EdaxStruct {
public:
    static constexpr uint32_t kSides = 4;

    sProfileData();

    void Transfer(EdaxArchive& ar) override;
    // Ranks read short are extended with zeros to one per side.
    void LoadXml(XmlDocument& doc) override;

    StringA profileGUID;
    StringA profileNetworkLogin;
    StringA profileNetworkPasswordHash;
    StringA m_sFolder;          // ends in a separator
    StringA profileUIName;
    StringA m_sSnapshotFolder;  // decided on first request
    CGameOptions userOptions;
    ARRAY<uint32_t> userRank;
    CMissionAggregatedStats aggregatedStats;
    LIST<CMissionAggregatedStats> missionStats;
    MultiplayerStats multiplayerStats;

private:
    void PadRanks();
};
