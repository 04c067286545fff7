// The favourite servers of the network menu: the profile's file, adding a
// favourite, asking each one and taking the addresses their look-ups give.
#include "menu/NetMenuImpl.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "gui/EditBox.h"
#include "menu/NetMenuWidgets.h"

namespace Gui {

StringA NetMenuImpl::profileFolder()
{
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? pProfile->GetFolder() : StringA();
}

void NetMenuImpl::loadFavorites()
{
    const StringA sFolder = profileFolder();
    if (!sFolder.IsEmpty())
        m_favorites.load(sFolder);
}

bool NetMenuImpl::saveFavorites()
{
    const StringA sFolder = profileFolder();
    return !sFolder.IsEmpty() && m_favorites.save(sFolder);
}

void NetMenuImpl::addFavorite()
{
    const StringA& sText = widgets().favEdit->getText();
    if (sText.IsEmpty() || !m_favorites.add(sText))
        return;
    queryFavorites();
    saveFavorites();
}

void NetMenuImpl::queryFavorites()
{
    NetBrowserLink* pLink = link();
    if (pLink) {
        pLink->startSearchPeer();
        for (const Favorites::FavRec& favorite : m_favorites.favorite)
            if (!favorite.addr.IsEmpty())
                pLink->searchHost(favorite.addr);
    }
    m_fSearchStart = CurrentFrame().fRealTime;
}

void NetMenuImpl::onHostResolved(uintptr_t, uint32_t) {}

} // namespace Gui
