#pragma once
#include "config/Dictionary.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <string>

// A program folder of its own (with its game data below) and a user folder
// in a temporary home; every process-wide object starts afresh.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_sOldProgramFolder = ProgramFolder;
        ProgramFolder = StringA((m_dir.str() + "/").c_str());
        Reset();
    }
    void TearDown() override {
        Reset();
        SetStartupHook(nullptr);
        ProgramFolder = m_sOldProgramFolder;
        CFileSystem::DestroyInstance();
    }

    void Reset() {
        Gui::Dictionary::DestroyInstance();
        ResetStartParameters();
        Logger::DestroyInstance();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
    }

    // Writes a file below the program folder.
    void Write(const std::string& relative, const std::string& text) const { m_dir.write(relative, text); }
    void WriteStartIni(const std::string& body) const {
        Write("start.ini", "<?xml version=\"1.0\"?>\n<root>" + body + "</root>\n");
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_home{"XDG_DATA_HOME", m_dir.str() + "/home"};
    StringA m_sOldProgramFolder;
};
