/*
 * Passes each campaign menu request to the mission manager, which is looked up anew every time and
 * not kept here.
 */
#include "app/CampaignMenuLink.h"

#include "app/MissionManager.h"

CampainsDesc& CampaignMenuLink::campaign()
{
    return getMissionManager()->GetCampaign();
}

void CampaignMenuLink::addBriefing(const BriefingData& briefing)
{
    getMissionManager()->AddBriefing(briefing);
}

const BriefingData* CampaignMenuLink::loadBriefing(const StringA& sPath)
{
    return getMissionManager()->LoadBriefing(sPath);
}
