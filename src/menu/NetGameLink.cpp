#include "menu/NetGameLink.h"

namespace Gui {

namespace {
NetGameLink* s_pNetGameLink = nullptr;
}

void NetGameLink::set(NetGameLink* pLink) noexcept
{
    s_pNetGameLink = pLink;
}

NetGameLink* NetGameLink::get() noexcept
{
    return s_pNetGameLink;
}

} // namespace Gui
