/*
 * Forwards the network menu's calls to its implementation and builds the page on demand. The page
 * counts as created once the implementation has a root, which create() tests first, so repeated
 * calls are harmless.
 */
#include "menu/NetMenu.h"

#include "gui/GenericContainer.h"
#include "menu/NetMenuImpl.h"
#include "menu/NetMenuWidgets.h"

namespace Gui {

NetMenu::NetMenu() : m_pImpl(std::make_unique<NetMenuImpl>(*this)) {}

// Defaulted here because unique_ptr needs the complete NetMenuImpl to delete it.
NetMenu::~NetMenu() = default;

bool NetMenu::isCreated() const
{
    return m_pImpl && m_pImpl->root();
}

bool NetMenu::create()
{
    if (isCreated())
        return true;
    if (!runPageScript(kScriptName, [] { return NetMenuWidgets::instance().unsetMembers().empty(); })) {
        // Dropping the root keeps isCreated() false after a failed script, so a later create()
        // runs it again.
        m_pImpl->releaseRoot();
        return false;
    }
    m_pImpl->initialize();
    pageCreated();
    return true;
}

RefPtr<Widget> NetMenu::getRoot() const
{
    return m_pImpl->root();
}

void NetMenu::onEnter()
{
    m_pImpl->onEnter();
}

void NetMenu::setPendingMessage(const StringA& sText, const StringA& sDetail)
{
    m_pImpl->setPendingMessage(sText, sDetail);
}

StringA NetMenu::getMissionTitle(int32_t nMissionId) const
{
    return m_pImpl->getMissionTitle(nMissionId);
}

void NetMenu::onHostResolved(uintptr_t nHandle, uint32_t dwStatus)
{
    m_pImpl->onHostResolved(nHandle, dwStatus);
}

} // namespace Gui
