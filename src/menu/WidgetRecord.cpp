/*
 * Logs one error that names a record, counts its unset widgets and lists them by script name.
 */
#include "menu/WidgetRecord.h"

#include "core/Logger.h"

#include <string>

namespace Gui {

namespace {
constexpr const char* kWidgetRecordLog = "GUI/menu/widget_record";
}

void ReportUnsetWidgets(const char* pszRecord, const std::vector<const char*>& unset)
{
    std::string sNames;
    // The separator precedes each name but the first: root and players give "root, players".
    for (const char* pszName : unset)
        sNames += (sNames.empty() ? "" : ", ") + std::string(pszName);
    Logger::Instance().Log(Logger::Error, kWidgetRecordLog, __LINE__, "%s: %zu widget(s) left unset by the page script: %s",
                           pszRecord, unset.size(), sNames.c_str());
}

} // namespace Gui
