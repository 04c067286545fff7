#pragma once
#include "config/LogConsolePages.h"
#include "core/RefPtr.h"

namespace Gui {
class LogIface;
}

// The log console's pages for code below the GUI (what scripts print): a
// page is handed out once the framework's debug layer has its console;
// until then the maker answers null and the asker keeps its text.
class LogConsoleSeam final : public ILogConsolePage {
public:
    // Registers Make as the program's page maker; Unregister removes it.
    static void Register();
    static void Unregister();
    static std::shared_ptr<ILogConsolePage> Make(const char* pszName);

    explicit LogConsoleSeam(RefPtr<Gui::LogIface> pHandle);
    ~LogConsoleSeam() override;
    void Append(const StringA& sText) override;

    LogConsoleSeam(const LogConsoleSeam&) = delete;
    LogConsoleSeam& operator=(const LogConsoleSeam&) = delete;

private:
    RefPtr<Gui::LogIface> m_pHandle;
};
