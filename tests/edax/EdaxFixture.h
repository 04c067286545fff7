/*
 * Gives each test its own data folder and a logger whose entries land in a vector the test can
 * search. SetUp makes the folder, replaces the logger and adds a listener that copies entries into
 * m_log; CountLog then answers questions about them. TearDown drops the logger before the folder.
 * A derived fixture that overrides either method has to call this one's version too.
 */
#pragma once
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"
#include "GameDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace edaxtest {

struct LogEntry {
    int nLevel;
    std::string sFile;
    std::string sText;
};

class CaptureListener final : public ILogListener {
public:
    explicit CaptureListener(std::vector<LogEntry>& entries) : m_entries(entries) {}
    void Write(int nLevel, const char*, const char* pszFile, int, const StringA& sText, int) override
    {
        m_entries.push_back({nLevel, pszFile ? pszFile : "", sText.c_str()});
    }

private:
    // Refers to the fixture's own vector, so the logger holding this listener must be destroyed
    // before the fixture is; TearDown sees to that.
    std::vector<LogEntry>& m_entries;
};

// A program folder with an empty "gamedata" below it and a user folder, both
// in a fresh temporary folder; log entries are captured.
class EdaxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<testsupport::GameDataFolder>();
        Logger::DestroyInstance();
        Logger::Instance().AddListener(std::make_unique<CaptureListener>(m_log));
        // Drops whatever was logged during the setup, so that counts start from zero.
        m_log.clear();
    }

    void TearDown() override
    {
        Logger::DestroyInstance();
        m_pFolder.reset();
    }

    std::filesystem::path GameData() const { return m_pFolder->GameData(); }
    StringA DataPath(const std::string& sName) const { return m_pFolder->DataPath(sName); }

    // Counts entries, not occurrences: a text holding the needle twice adds one. The level must
    // match exactly, so a more severe entry is not counted either.
    size_t CountLog(const std::string& sNeedle, int nLevel = Logger::Error) const
    {
        size_t n = 0;
        for (const LogEntry& e : m_log)
            if (e.nLevel == nLevel && e.sText.find(sNeedle) != std::string::npos)
                ++n;
        return n;
    }

    std::unique_ptr<testsupport::GameDataFolder> m_pFolder;
    std::vector<LogEntry> m_log;
};

} // namespace edaxtest
