#pragma once
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct LogEntry {
    int level;
    std::string text;
};

// Collects every log entry (level and text) for its lifetime, with the log
// file in a temporary user folder.
class LevelLog {
public:
    LevelLog() {
        Logger::DestroyInstance();
        ResetFixedFolders();
        auto pListener = std::make_unique<Listener>();
        m_pEntries = &pListener->entries;
        Logger::Instance().AddListener(std::move(pListener));
        Logger::Instance().SetThreshold(0);
    }
    ~LevelLog() {
        Logger::DestroyInstance();
        ResetFixedFolders();
    }
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;

    const std::vector<LogEntry>& Entries() const { return *m_pEntries; }
    // The level of the first entry holding the text; -1 when none does.
    int LevelOf(const std::string& text) const {
        for (const LogEntry& e : *m_pEntries)
            if (e.text.find(text) != std::string::npos)
                return e.level;
        return -1;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const LogEntry& e : *m_pEntries)
            n += e.text.find(text) != std::string::npos;
        return n;
    }

private:
    struct Listener : ILogListener {
        void Write(int level, const char*, const char*, int, const StringA& sText, int) override {
            entries.push_back({level, sText.c_str()});
        }
        std::vector<LogEntry> entries;
    };

    TempDir m_userDir;
    ScopedEnv m_env{"XDG_DATA_HOME", m_userDir.str()};
    std::vector<LogEntry>* m_pEntries = nullptr;
};

} // namespace testsupport
