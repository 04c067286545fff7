#pragma once
#include "menu/CampaignLink.h"

// The mission manager as the campaign menu asks it: its campaign
// description and its briefing cache, from which a started campaign mission
// takes its briefing and statistics key.
class CampaignMenuLink final : public Gui::CampaignLink {
public:
    CampainsDesc& campaign() override;
    void addBriefing(const BriefingData& briefing) override;
    const BriefingData* loadBriefing(const StringA& sPath) override;
};
