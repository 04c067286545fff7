/*
 * Works out what the player may open from the campaign's lists and a completion callback.
 * EpisodeUnlocks walks the episodes once in order, counting each one's predecessor and carrying
 * running totals for the final episode's rule. The mission chain is separate: its caller feeds it
 * one side's missions in list order, since each answer depends on those before.
 */
#include "menu/CampaignUnlocks.h"

#include "config/BriefingData.h"
#include "config/CampainsDesc.h"

#include <algorithm>

namespace Gui {

namespace {

// The episode with its own opening rule.
constexpr uint32_t kFinalEpisode = 6;
// No episode asks for more completed missions than this.
constexpr uint32_t kMaxRequired = 4;

struct EpisodeCounts {
    uint32_t lastSideMissions = 0;
    uint32_t missions = 0;
    uint32_t completed = 0;
};

EpisodeCounts Count(const CampainsDesc::Episod& episode, bool bCounted, const MissionCompleted& completed)
{
    EpisodeCounts counts;
    for (const CampainsDesc::Episod::Side& side : episode.m_lstSide) {
        // Overwritten on each pass, so the last side's size remains, even for an episode that is
        // not counted.
        counts.lastSideMissions = side.m_lstMission.GetSize();
        if (!bCounted)
            continue;
        for (const CampainsDesc::Episod::Side::Mission& mission : side.m_lstMission) {
            ++counts.missions;
            const StringA sKey = BriefingData::MissionKey(episode.m_sFolder, int32_t(side.m_dwSideIdx),
                                                          mission.m_sFileName);
            // An empty std::function would throw when called; without a callback nothing counts as
            // completed.
            if (completed && completed(sKey))
                ++counts.completed;
        }
    }
    return counts;
}

} // namespace

std::vector<bool> EpisodeUnlocks(const CampainsDesc& campaign, const MissionCompleted& completed)
{
    std::vector<bool> unlocked;
    unlocked.reserve(campaign.m_lstEpisode.GetSize());
    uint32_t countedMissions = 0, completedMissions = 0;
    const CampainsDesc::Episod* pPrevious = nullptr;
    for (const CampainsDesc::Episod& episode : campaign.m_lstEpisode) {
        const uint32_t e = uint32_t(unlocked.size());
        if (!pPrevious) {
            unlocked.push_back(true);
            pPrevious = &episode;
            continue;
        }
        const EpisodeCounts previous = Count(*pPrevious, e - 1 != 0, completed);
        completedMissions += previous.completed;
        // Previous sides of 5 and 3 missions need min(3, 4) = 3 completions, from either side.
        bool bOpen = previous.completed >= std::min(previous.lastSideMissions, kMaxRequired) && e != kFinalEpisode;
        if (e == 1)
            bOpen = true;
        if (e == kFinalEpisode)
            bOpen = completedMissions > countedMissions;
        // Added after the test, so the final episode is compared without the missions of the
        // episode just before it.
        countedMissions += previous.missions;
        unlocked.push_back(bOpen);
        pPrevious = &episode;
    }
    return unlocked;
}

bool MissionLockChain::next(bool bCompleted)
{
    // Read before the chain closes, so the first uncompleted mission is still enabled: completed,
    // not, completed gives true, true, false.
    const bool bEnabled = available || allOpen;
    if (!bCompleted && available)
        available = false;
    return bEnabled;
}

} // namespace Gui
