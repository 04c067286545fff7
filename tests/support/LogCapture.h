#pragma once
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Collects the texts of every log entry for the life of the object. The log
// file goes to a temporary user folder, and the logger is rebuilt on both
// ends so no entry leaks between tests.
class LogCapture {
public:
    LogCapture() {
        Logger::DestroyInstance();
        ResetFixedFolders();
        auto pListener = std::make_unique<Listener>();
        m_pLines = &pListener->lines;
        Logger::Instance().AddListener(std::move(pListener));
    }
    ~LogCapture() {
        Logger::DestroyInstance();
        ResetFixedFolders();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return *m_pLines; }
    bool Contains(const std::string& text) const {
        for (const std::string& line : *m_pLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    struct Listener : ILogListener {
        void Write(int, const char*, const char*, int, const StringA& sText, int) override {
            lines.emplace_back(sText.c_str());
        }
        std::vector<std::string> lines;
    };

    TempDir m_userDir;
    ScopedEnv m_env{"XDG_DATA_HOME", m_userDir.str()};
    std::vector<std::string>* m_pLines = nullptr;
};

} // namespace testsupport
