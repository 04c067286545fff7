#pragma once
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"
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
    std::vector<LogEntry>& m_entries;
};

// A program folder with an empty "gamedata" below it and a user folder, both
// in a fresh temporary folder; log entries are captured.
class EdaxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pUserEnv = std::make_unique<testsupport::ScopedEnv>("XDG_DATA_HOME", m_dir.str() + "/user");
        m_sOldProgramFolder = ProgramFolder;
        std::filesystem::create_directories(GameData());
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        Logger::DestroyInstance();
        Logger::Instance().AddListener(std::make_unique<CaptureListener>(m_log));
        m_log.clear();
    }

    void TearDown() override
    {
        Logger::DestroyInstance();
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
        ResetFixedFolders();
    }

    std::filesystem::path GameData() const { return m_dir.path() / "prog" / "gamedata"; }
    StringA DataPath(const std::string& sName) const { return (GameData() / sName).string().c_str(); }

    size_t CountLog(const std::string& sNeedle, int nLevel = Logger::Error) const
    {
        size_t n = 0;
        for (const LogEntry& e : m_log)
            if (e.nLevel == nLevel && e.sText.find(sNeedle) != std::string::npos)
                ++n;
        return n;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedEnv> m_pUserEnv;
    StringA m_sOldProgramFolder;
    std::vector<LogEntry> m_log;
};

} // namespace edaxtest
