/*
 * Lets code below the GUI obtain log pages through a registered maker function, each page holding
 * its own GUI handle and writing to it.
 */
#include "app/LogConsoleSeam.h"

#include "gui/LogIface.h"

void LogConsoleSeam::Register() {
    SetLogConsolePageMaker(&LogConsoleSeam::Make);
}

void LogConsoleSeam::Unregister() {
    SetLogConsolePageMaker(nullptr);
}

std::shared_ptr<ILogConsolePage> LogConsoleSeam::Make(const char* pszName) {
    RefPtr<Gui::LogIface> pHandle = Gui::LogIface::create(StringA(pszName));
    // The handle can exist before its page does; it is then released on return.
    if (!pHandle->page())
        return nullptr;
    return std::make_shared<LogConsoleSeam>(std::move(pHandle));
}

LogConsoleSeam::LogConsoleSeam(RefPtr<Gui::LogIface> pHandle) : m_pHandle(std::move(pHandle)) {}

LogConsoleSeam::~LogConsoleSeam() = default;

void LogConsoleSeam::Append(const StringA& sText) {
    m_pHandle->write(sText);
}
