/*
 * Keeps one program-wide link pointer, null until registered; set replaces it without deleting the
 * old one.
 */
#include "menu/CampaignLink.h"

namespace Gui {

namespace {
CampaignLink* s_pCampaignLink = nullptr;
}

void CampaignLink::set(CampaignLink* pLink) noexcept
{
    s_pCampaignLink = pLink;
}

CampaignLink* CampaignLink::get() noexcept
{
    return s_pCampaignLink;
}

} // namespace Gui
