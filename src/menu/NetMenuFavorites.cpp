// The favourite servers of the network menu: the profile's file, adding a
// favourite, asking each one and taking the addresses their look-ups give.
#include "menu/NetMenuImpl.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "gui/EditBox.h"
#include "menu/NetMenuWidgets.h"
#include "platform/window/Dxut.h"

#include <algorithm>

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

namespace {

// The main window's message for a finished host look-up.
constexpr unsigned kHostResolvedMessage = 0x401;
// A host description larger than this does not fit the result area.
constexpr uint32_t kResultArea = 1024;

void PostHostResolved(uintptr_t nHandle, uint32_t dwStatus)
{
    dxut::PostMessageFromAnyThread(kHostResolvedMessage, nHandle, intptr_t(dwStatus));
}

} // namespace

void NetMenuImpl::queryFavorites()
{
    NetBrowserLink* pLink = link();
    if (pLink) {
        pLink->startSearchPeer();
        for (Favorites::FavRec& favorite : m_favorites.favorite) {
            if (favorite.addr.IsEmpty())
                continue;
            // A named favourite was resolved before: ask it at once. Any
            // other is looked up off the main thread first.
            if (!favorite.name.IsEmpty()) {
                pLink->searchHost(favorite.addr);
                continue;
            }
            // One look-up at a time per favourite.
            if (std::any_of(m_lookups.begin(), m_lookups.end(),
                            [&favorite](const PendingLookup& pending) { return pending.pFavorite == &favorite; }))
                continue;
            PendingLookup lookup{&favorite, 0, std::make_shared<os::HostLookupResult>()};
            lookup.nHandle = os::HostLookup::Start(favorite.addr.c_str(), lookup.pResult,
                                                   m_lookupNotify ? m_lookupNotify : &PostHostResolved);
            if (lookup.nHandle != 0)
                m_lookups.push_back(std::move(lookup));
        }
    }
    m_fSearchStart = CurrentFrame().fRealTime;
}

void NetMenuImpl::onHostResolved(uintptr_t nHandle, uint32_t dwStatus)
{
    const auto it = std::find_if(m_lookups.begin(), m_lookups.end(),
                                 [nHandle](const PendingLookup& lookup) { return lookup.nHandle == nHandle; });
    if (it == m_lookups.end())
        return;
    if ((dwStatus >> 16) != 0 || (dwStatus & 0xFFFF) > kResultArea) {
        m_lookups.erase(it);
        return;
    }
    // A host without an IPv4 address keeps its look-up pending.
    if (it->pResult->addresses.empty() || it->pResult->sDotted.empty())
        return;
    const StringA sDotted(it->pResult->sDotted.c_str());
    if (NetBrowserLink* pLink = link())
        pLink->searchHost(sDotted);
    Favorites::FavRec& favorite = *it->pFavorite;
    bool bChanged = false;
    if (favorite.addr != sDotted) {
        favorite.addr = sDotted;
        bChanged = true;
    }
    if (favorite.name.IsEmpty()) {
        favorite.name = sDotted;
        bChanged = true;
    }
    m_lookups.erase(it);
    if (bChanged)
        saveFavorites();
}

} // namespace Gui
