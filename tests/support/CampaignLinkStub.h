#pragma once
// The mission manager's side of the campaign menu as tests and fuzz targets
// keep it: a campaign description and a briefing cache that keeps the first
// briefing of each episode folder and mission file.
#include "config/BriefingData.h"
#include "config/CampainsDesc.h"
#include "menu/CampaignLink.h"

#include <list>

class CampaignLinkStub final : public Gui::CampaignLink {
public:
    CampaignLinkStub() { Gui::CampaignLink::set(this); }
    ~CampaignLinkStub() override { Gui::CampaignLink::set(nullptr); }
    CampaignLinkStub(const CampaignLinkStub&) = delete;
    CampaignLinkStub& operator=(const CampaignLinkStub&) = delete;

    CampainsDesc& campaign() override { return desc; }
    void addBriefing(const BriefingData& briefing) override
    {
        for (const BriefingData& kept : briefings)
            if (kept.IsSameMission(briefing))
                return;
        briefings.push_back(briefing);
    }
    const BriefingData* loadBriefing(const StringA& sPath) override
    {
        ++lookups;
        for (const BriefingData& kept : briefings)
            if (kept.m_sEpisodeFolder + "/" + kept.m_sMissionFileName == sPath)
                return &kept;
        return nullptr;
    }

    CampainsDesc desc;
    std::list<BriefingData> briefings;
    int lookups = 0;
};
