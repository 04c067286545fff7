#pragma once
#include "core/StringA.h"

class BriefingData;
class CampainsDesc;

namespace Gui {

// What the campaign menu asks of the mission manager: the campaign
// description it holds and its cache of campaign briefings, from which the
// started mission takes its briefing and its statistics key. The program
// registers the manager's side; without one the campaign menu stays empty.
class CampaignLink {
public:
    virtual ~CampaignLink() = default;
    // The description read from the locale's "missions/episodes.xml".
    virtual CampainsDesc& campaign() = 0;
    // Keeps a copy unless a briefing of the same episode folder and mission
    // file is kept already.
    virtual void addBriefing(const BriefingData& briefing) = 0;
    // The kept briefing of "<folder>/<file>", else the mission's own
    // description; null when there is none.
    virtual const BriefingData* loadBriefing(const StringA& sPath) = 0;

    static void set(CampaignLink* pLink) noexcept;
    static CampaignLink* get() noexcept;
};

} // namespace Gui
