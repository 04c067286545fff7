/*
 * Holds the registered link of each of the three network interfaces; set() replaces the pointer
 * and get() returns it, null until one is registered.
 */
#include "menu/NetGameLink.h"

#include "menu/NetBrowserLink.h"
#include "menu/NetRespawnLink.h"

namespace Gui {

namespace {
// Nothing here deletes the links, so a registered object must stay alive until it is replaced or
// set to null.
NetGameLink* s_pNetGameLink = nullptr;
NetBrowserLink* s_pBrowserLink = nullptr;
NetRespawnLink* s_pRespawnLink = nullptr;
}

void NetGameLink::set(NetGameLink* pLink) noexcept
{
    s_pNetGameLink = pLink;
}

NetGameLink* NetGameLink::get() noexcept
{
    return s_pNetGameLink;
}

void NetBrowserLink::set(NetBrowserLink* pLink) noexcept
{
    s_pBrowserLink = pLink;
}

NetBrowserLink* NetBrowserLink::get() noexcept
{
    return s_pBrowserLink;
}

void NetRespawnLink::set(NetRespawnLink* pLink) noexcept
{
    s_pRespawnLink = pLink;
}

NetRespawnLink* NetRespawnLink::get() noexcept
{
    return s_pRespawnLink;
}

} // namespace Gui
