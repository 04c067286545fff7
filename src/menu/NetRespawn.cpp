/*
 * Creates the respawn screen from its page script and hands entering and leaving on to
 * NetRespawnImpl.
 */
#include "menu/NetRespawn.h"

#include "gui/GenericContainer.h"
#include "menu/NetRespawnImpl.h"
#include "menu/NetRespawnWidgets.h"

namespace Gui {

NetRespawn::NetRespawn() : m_pImpl(std::make_unique<NetRespawnImpl>()) {}

NetRespawn::~NetRespawn() = default;

bool NetRespawn::isCreated() const
{
    return m_pImpl && m_pImpl->root();
}

bool NetRespawn::create()
{
    if (isCreated())
        return true;
    // The page is accepted only if the script left no record member unset; on failure the root is
    // dropped, so isCreated stays false.
    if (!runPageScript(kScriptName, [] { return NetRespawnWidgets::instance().unsetMembers().empty(); })) {
        m_pImpl->releaseRoot();
        return false;
    }
    m_pImpl->initialize();
    pageCreated();
    return true;
}

RefPtr<Widget> NetRespawn::getRoot() const
{
    return m_pImpl->root();
}

void NetRespawn::onEnter()
{
    m_pImpl->open();
}

void NetRespawn::onLeave()
{
    m_pImpl->close();
}

} // namespace Gui
