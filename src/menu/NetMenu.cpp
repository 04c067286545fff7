#include "menu/NetMenu.h"

#include "config/CommonScript.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
#include "menu/NetMenuImpl.h"
#include "menu/NetMenuWidgets.h"

namespace Gui {

NetMenu::NetMenu() : m_pImpl(std::make_unique<NetMenuImpl>(*this)) {}

NetMenu::~NetMenu() = default;

bool NetMenu::isCreated() const
{
    return m_pImpl && m_pImpl->root();
}

bool NetMenu::create()
{
    if (isCreated())
        return true;
    StringA sCode;
    sCode.Format("import routines\nroutines.execGui('%s')", kScriptName);
    // A script error is logged by the runner; the record tells what is missing.
    ExecPythonString(sCode);
    // The record's members only take widgets of their own class, so a full
    // record is a usable one. A page left incomplete is not logged here: the
    // script's own error already was.
    if (!NetMenuWidgets::instance().unsetMembers().empty()) {
        m_pImpl->releaseRoot();
        return false;
    }
    m_pImpl->initialize();
    if (Framework::exists())
        Framework::getInstance().clearGuiObjects();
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
