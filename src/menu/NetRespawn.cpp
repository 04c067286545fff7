#include "menu/NetRespawn.h"

#include "config/CommonScript.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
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
    StringA sCode;
    sCode.Format("import routines\nroutines.execGui('%s')", kScriptName);
    // A script error is logged by the runner; the record tells what is missing.
    ExecPythonString(sCode);
    // The record's members only take widgets of their own class, so a full
    // record is a usable one.
    if (!NetRespawnWidgets::instance().unsetMembers().empty()) {
        m_pImpl->releaseRoot();
        return false;
    }
    m_pImpl->initialize();
    if (Framework::exists())
        Framework::getInstance().clearGuiObjects();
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
