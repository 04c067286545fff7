// The campaign page's choices: the episodes read at the build, the sides of
// the chosen episode, the side's missions with their locks and the refresh
// that opens what the player completed since.
#include "menu/CampainsMenu.h"

#include "config/BriefingData.h"
#include "config/CampainsDesc.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "gui/DropBox.h"
#include "gui/ListContainer.h"
#include "menu/CampaignLink.h"
#include "menu/CampaignUnlocks.h"

namespace Gui {

namespace {

bool AllMissionsUnlocked()
{
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    // Without loaded start parameters the normal locks apply.
    return pParams && pParams->all_missions_unlocked;
}

// Completion as the current profile records it.
MissionCompleted ProfileCompletion()
{
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    // The lambda holds its own reference to the profile, so it stays usable after this function
    // returns. Without a profile no mission counts as completed.
    return [pProfile](const StringA& sKey) { return pProfile && pProfile->IsMissionCompleted(sKey); };
}

// Turns an index into an episode, or null without a link, for the initial -1 and past the end. The
// pointer leads into the link's own list, so it is looked up again for each use and not stored.
const CampainsDesc::Episod* EpisodeAt(int32_t index)
{
    CampaignLink* pLink = CampaignLink::get();
    if (!pLink || index < 0 || uint32_t(index) >= pLink->campaign().m_lstEpisode.GetSize())
        return nullptr;
    return &pLink->campaign().m_lstEpisode.At(uint32_t(index));
}

} // namespace

void CampainsMenu::loadEpisodes()
{
    CampaignLink* pLink = CampaignLink::get();
    if (!pLink || !pLink->campaign().LoadFromLocale())
        return;
    // Forgets the old choice, or onEpisodeSelected would take episode 0 for the one already shown
    // and skip it.
    episodeIndex = -1;
    std::vector<StringA> labels;
    for (const CampainsDesc::Episod& episode : pLink->campaign().m_lstEpisode)
        labels.push_back(episode.m_sLabelText);
    fillDropBox(*episodeBox, labels);
    episodeBox->selEntry(0);
}

void CampainsMenu::onEpisodeSelected()
{
    const int32_t e = episodeBox->getCurentEntryIdx();
    const CampainsDesc::Episod* pEpisode = EpisodeAt(e);
    // Selecting the same episode again changes nothing, which lets refresh reselect it without
    // losing the side and mission.
    if (!pEpisode || e == episodeIndex)
        return;
    playClick(kEpisodeClick);
    episodeIndex = e;
    // Side numbers repeat between episodes; without this reset, side 0 of the new episode would
    // look unchanged to fillMissions.
    sideIndex = -1;
    std::vector<StringA> labels;
    int32_t noted = -1;
    for (const CampainsDesc::Episod::Side& side : pEpisode->m_lstSide) {
        // The first side with the remembered label wins: with "A", "B", "C" and "B" remembered,
        // noted becomes 1.
        if (noted < 0 && side.m_sLabelText == rememberedSideLabel())
            noted = int32_t(labels.size());
        labels.push_back(side.m_sLabelText);
    }
    fillDropBox(*sideBox, labels);
    if (labels.empty()) {
        // Nothing to play here: the previous episode's missions go too.
        missionIndex = -1;
        missionList->clearEntries();
        rowFiles.clear();
        return;
    }
    if (noted < 0) {
        // No side has the remembered label, so the first side is taken and remembered in its
        // place.
        rememberedSideLabel() = labels.front();
        noted = 0;
    }
    sideBox->selEntry(uint32_t(noted));
}

// Rebuilds the mission rows for the side chosen in the box. It runs for a new side or for a
// refresh, and otherwise leaves the list as it is.
void CampainsMenu::fillMissions(bool bPlayClick)
{
    const int32_t s = sideBox->getCurentEntryIdx();
    const CampainsDesc::Episod* pEpisode = EpisodeAt(episodeIndex);
    if (s < 0 || !pEpisode || uint32_t(s) >= pEpisode->m_lstSide.GetSize())
        return;
    if (s == sideIndex && sideIndex != kRefreshPending)
        return;
    // Must be read before sideIndex and missionIndex are overwritten below. A refresh returns to
    // the selected row; a new side starts at the first.
    int32_t restore = sideIndex == kRefreshPending ? missionIndex : 0;
    const CampainsDesc::Episod::Side& side = pEpisode->m_lstSide.At(uint32_t(s));
    rememberedSideLabel() = side.m_sLabelText;
    sideIndex = s;
    // Makes the coming selection count as new, so its details are shown, and tells
    // onMissionSelected to play no click for it.
    missionIndex = -1;
    missionList->clearEntries();
    rowFiles.clear();
    if (bPlayClick)
        playClick(kEpisodeClick);

    CampaignLink* pLink = CampaignLink::get();
    const MissionCompleted completed = ProfileCompletion();
    // The first episode has no locks; elsewhere the start parameter can lift them.
    MissionLockChain chain(episodeIndex == 0 || AllMissionsUnlocked());
    for (const CampainsDesc::Episod::Side::Mission& mission : side.m_lstMission) {
        BriefingData briefing;
        // A mission without a readable briefing gets no row and does not reach the chain, so it
        // cannot lock the missions after it.
        if (!CampainsDesc::ReadBriefing(*pEpisode, side, mission, briefing))
            continue;
        // The link cannot be null here, as EpisodeAt has found an episode through it. The briefing
        // must be kept before the selection below, which looks it up by path.
        pLink->addBriefing(briefing);
        const bool bEnabled = chain.next(completed(briefing.m_sMissionKey));
        addMissionRow(briefing, bEnabled);
        rowFiles.push_back(mission.m_sFileName);
    }
    // Falls back to the first row when the kept one is no longer in the list.
    if (restore < 0 || uint32_t(restore) >= rowFiles.size())
        restore = 0;
    missionList->selEntry(uint32_t(restore));
}

void CampainsMenu::onMissionSelected()
{
    const int32_t m = missionList->getCurrentEntryIdx();
    if (m < 0 || episodeIndex < 0 || sideIndex < 0 || m == missionIndex)
        return;
    showMissionInfo(missionPath(m));
    // The first selection after a fill is made by code and stays silent; later ones click.
    if (missionIndex != -1)
        playClick(kMissionClick);
    missionIndex = m;
}

StringA CampainsMenu::missionPath(int32_t row) const
{
    const CampainsDesc::Episod* pEpisode = EpisodeAt(episodeIndex);
    if (!pEpisode || row < 0 || uint32_t(row) >= rowFiles.size())
        return StringA();
    // Folder "E1" and file "m.xml" give "E1/m.xml", the form loadBriefing and the load signal
    // take.
    return pEpisode->m_sFolder + "/" + rowFiles[uint32_t(row)];
}

void CampainsMenu::refresh()
{
    CampaignLink* pLink = CampaignLink::get();
    if (pLink && sideBox && sideBox->getCurentEntryIdx() >= 0) {
        // Gets fillMissions past its test for an unchanged side and makes it keep the selected
        // mission.
        sideIndex = kRefreshPending;
        const std::vector<bool> unlocked = EpisodeUnlocks(pLink->campaign(), ProfileCompletion());
        const bool bAll = AllMissionsUnlocked();
        ListContainer* pEpisodes = episodeBox->getList();
        // Stops at the shorter of the two, as the drop box may hold fewer rows than the campaign
        // has episodes.
        for (uint32_t e = 0; pEpisodes && e < unlocked.size() && e < pEpisodes->getEntriesCount(); ++e) {
            const bool bOpen = unlocked[e] || bAll;
            // The entry's lock and the row's look are set together, so an episode that can't be
            // chosen also shows its mark.
            pEpisodes->disableEntry(e, !bOpen);
            // The row is the entry holder's second child (its first is the
            // selection's picture).
            if (GenericContainer* pHolder = pEpisodes->getEntryCont(e); pHolder && pHolder->getNumChilds() >= 2)
                markRow(pHolder->getChild(1), !bOpen);
        }
        // Runs after the episode locks and puts the real side index back in place of the mark.
        fillMissions(false);
    }
    if (episodeBox && episodeBox->getCurentEntryIdx() >= 0)
        episodeBox->getList()->selEntry(uint32_t(episodeBox->getCurentEntryIdx()));
}

} // namespace Gui
