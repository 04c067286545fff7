#include "screens/Hud.h"

#include "config/FrameValues.h"
#include "screens/Hud1p.h"
#include "screens/StaticPanel.h"

namespace Gui {

namespace {

// One log for the whole run: both HUDs show it and it outlives missions.
StringA g_messageLog;
constexpr const char* kLineEnd = "\n ";

} // namespace

StringA& Hud::messageLog() noexcept
{
    return g_messageLog;
}

void Hud::clearMessageLog()
{
    g_messageLog.SetLength(0, true);
}

void Hud::addMessage(const StringA& sText)
{
    if (sText.IsEmpty())
        return;
    m_fLastMessageTime = CurrentFrame().fGameTime;
    if (g_messageLog.GetLength() >= kMessageLogLimit)
        g_messageLog.SetLength(g_messageLog.GetLength() / 2, true);
    g_messageLog.Insert(0, kLineEnd);
    g_messageLog.Insert(0, sText.c_str());
    if (m_pHud1p)
        m_pHud1p->refreshMessages();
    if (StaticPanel* pPanel = getStaticPanel())
        pPanel->refreshMessageLog();
}

} // namespace Gui
