/*
 * Holds the framework and client registered for the whole program, each starting as a default
 * object.
 */
#include "screens/ScreensHost.h"

namespace Gui {

namespace {
ScreensHost::Framework s_defaultFramework;
ScreensHost::Client s_defaultClient;
// Neither pointer is ever null, since the setters swap null for the default; the accessors rely on
// this.
ScreensHost::Framework* s_pFramework = &s_defaultFramework;
ScreensHost::Client* s_pClient = &s_defaultClient;
} // namespace

ScreensHost::Framework& ScreensHost::framework() noexcept
{
    return *s_pFramework;
}

ScreensHost::Client& ScreensHost::client() noexcept
{
    return *s_pClient;
}

void ScreensHost::setFramework(Framework* pFramework) noexcept
{
    s_pFramework = pFramework ? pFramework : &s_defaultFramework;
}

void ScreensHost::setClient(Client* pClient) noexcept
{
    s_pClient = pClient ? pClient : &s_defaultClient;
}

} // namespace Gui
