/*
 * A handle comes back even when no page was found, so producers can write without a check;
 * otherwise each write goes to the page's append, which trims old text.
 */
#include "gui/LogIface.h"

#include "gui/Debugger.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/LogDump.h"

namespace Gui {

LogIface::~LogIface() = default;

RefPtr<LogIface> LogIface::create(const StringA& name)
{
    RefPtr<LogIface> handle(new LogIface);
    if (DebugLayer* pLayer = debugLayerQuery().emit())
        if (Debugger* pConsole = pLayer->getDebugger())
            handle->dump = &pConsole->getPage(name);
    return handle;
}

void LogIface::write(const StringA& text)
{
    if (dump)
        dump->append(text);
}

} // namespace Gui
