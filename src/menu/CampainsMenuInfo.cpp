// The chosen mission's picture, briefing texts and star rating.
#include "menu/CampainsMenu.h"

#include "config/BriefingData.h"
#include "config/Dictionary.h"
#include "config/ProfileManager.h"
#include "core/FileSystem.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "menu/CampaignLink.h"
#include "platform/os/PathResolver.h"

#include <algorithm>
#include <string>

namespace Gui {

namespace {

// Puts a line break before each line, so "A" and "B" give "\nA\nB" and the text starts below its
// header. An empty list gives an empty string, which showMissionInfo uses to drop the secondary
// header.
StringA Lines(const LIST<StringA>& lst)
{
    StringA sText;
    for (const StringA& sLine : lst)
        sText = sText + "\n" + sLine;
    return sText;
}

// Takes a label out of its list entry and lets it wrap at the list's width.
float Rewrap(Label& label, const ListContainer& list)
{
    // The label must leave its entry before the list is cleared; the page's own reference keeps it
    // alive meanwhile. A client width of 43 makes it 41 wide, and the height follows from the
    // wrapped text.
    label.unparent();
    label.setSizeRequest(list.getClientWidth() - 2.0f, -1.0f);
    return label.getDesiredSize().y;
}

} // namespace

// Fills the right-hand side and the objectives from the link's briefing. Without a link or a
// briefing it returns early and the previous mission's details stay.
void CampainsMenu::showMissionInfo(const StringA& sPath)
{
    CampaignLink* pLink = CampaignLink::get();
    const BriefingData* pBriefing = pLink ? pLink->loadBriefing(sPath) : nullptr;
    if (!pBriefing)
        return;
    loadMissionPicture(pBriefing->m_sPhotograph);
    const StringA sObjectives = Lines(pBriefing->m_lstObjective);
    const StringA sSecondary = Lines(pBriefing->m_lstSecondaryObjective);
    showStars(pBriefing->m_sMissionKey);

    const Dictionary& dictionary = Dictionary::Instance();
    objectivesText->setText(sObjectives.c_str());
    objectivesHeader->setText(dictionary.Translate("Objectives").c_str());
    secondaryText->setText(sSecondary.c_str());
    // The header disappears with its list, so a mission without secondary objectives shows no lone
    // heading.
    secondaryHeader->setText(sSecondary.IsEmpty() ? "" : ("\n" + dictionary.Translate("Secondary objectives")).c_str());
    titleLabel->setText(pBriefing->m_sName.c_str());
    const StringA sLocation =
        dictionary.Translate("Location") + ": " + pBriefing->m_sLocation + "\n\n" + pBriefing->m_sInformation;
    locationLabel->setText(sLocation.c_str());
    // Both layouts measure the labels, so they run after all the texts are set.
    layOutObjectives();
    layOutInformation();
}

void CampainsMenu::loadMissionPicture(const StringA& sPhotograph)
{
    // The part below the program folder goes lower case, as the pictures
    // are written.
    StringA sRelative = "GAMEDATA/GUI/MISSIONINFO/" + sPhotograph + ".dds";
    // Lowered before the program folder is put in front, whose spelling must stay: "M1_Photo"
    // becomes "gamedata/gui/missioninfo/m1_photo.dds".
    sRelative.MakeLower();
    const StringA sFile = ProgramFolder + sRelative;
    // The texture cache opens host paths as they are spelt.
    std::string sHostPath;
    // The lookup hands back the path as the host spells it, and that one is loaded. If the file is
    // missing, the earlier texture stays.
    if (os::PathResolver::Instance().Exists(sFile.View(), &sHostPath))
        picture->setTexture(StringA(sHostPath.c_str()));
    picture->setSizeRequest(kPictureWidth, kPictureHeight);
}

void CampainsMenu::showStars(const StringA& sMissionKey)
{
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    const bool bRated = pProfile && pProfile->HasMissionStats(sMissionKey);
    // Clamped to the number of stars. A rating of 3 shows three yellow and two black; without a
    // profile or statistics all five are grey.
    const int rating = bRated ? std::clamp(pProfile->GetMissionRating(sMissionKey), 0, int(kStarCount)) : 0;
    for (uint32_t i = 0; i < kStarCount; ++i) {
        const char* pszStar = !bRated ? kGrayStar : (int(i) < rating ? kYellowStar : kBlackStar);
        stars[i]->setBitmap(pszStar, false);
    }
}

void CampainsMenu::layOutObjectives()
{
    // The order here is the order from top to bottom.
    Label* const parts[] = {objectivesHeader.Get(), objectivesText.Get(), secondaryHeader.Get(), secondaryText.Get()};
    float heights[std::size(parts)];
    for (size_t i = 0; i < std::size(parts); ++i)
        heights[i] = Rewrap(*parts[i], *objectivesList);
    // Safe for the labels only now that the loop above has taken all four out of the old entry.
    objectivesList->clearEntries();
    objectivesList->pushEntries(1, objectivesList->size().y - 2.0f);
    GenericContainer* pEntry = objectivesList->getEntryCont(0);
    float y = 1.0f;
    for (size_t i = 0; pEntry && i < std::size(parts); ++i) {
        pEntry->addChild(parts[i], {1.0f, y}, 1.0f, false);
        // Each label starts where the one before ends: heights of 2, 6 and 2 give y = 1, 3, 9 and
        // 11.
        y += heights[i];
    }
}

void CampainsMenu::layOutInformation()
{
    const float titleHeight = Rewrap(*titleLabel, *infoList);
    const float locationHeight = Rewrap(*locationLabel, *infoList);
    infoList->clearEntries();
    // The 3 is a gap of 1 above the title, between the texts and at the bottom: heights of 2 and
    // 10 give an entry of 15, with the location from 4 to 14.
    infoList->pushEntries(1, titleHeight + locationHeight + 3.0f);
    if (GenericContainer* pEntry = infoList->getEntryCont(0)) {
        pEntry->addChild(titleLabel.Get(), {1.0f, 1.0f}, 1.0f, false);
        pEntry->addChild(locationLabel.Get(), {1.0f, titleHeight + 2.0f}, 1.0f, false);
    }
}

} // namespace Gui
