/*
 * Gives profile tests a searchable log and the paths of the files they write or check. SetUp
 * extends StartupFixture and registers a Listener that copies log entries into m_log, which Logged
 * then searches. Tests create the manager themselves, after preparing any files it should find.
 */
#pragma once
#include "StartupFixture.h"

#include "config/ProfileManager.h"
#include "core/ILogListener.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A fresh program folder, user folder and documents folder; no profile
// manager before or after; log entries of every level are captured.
class ProfileFixture : public StartupFixture {
protected:
    struct Entry {
        int nLevel;
        std::string sFile;
        int nLine;
        std::string sText;
    };

    void SetUp() override {
        StartupFixture::SetUp();
        CProfileManager::DestroyInstance();
        Logger::Instance().SetThreshold(0);
        // The logger takes ownership of the listener, which holds a mere reference to m_log, so
        // m_log must outlive the last entry written.
        Logger::Instance().AddListener(std::make_unique<Listener>(m_log));
    }
    void TearDown() override {
        // Destroying the manager can write profiles.xml, so it happens while the test's folders
        // are still set up.
        CProfileManager::DestroyInstance();
        StartupFixture::TearDown();
    }

    std::filesystem::path UserFolder() const { return m_dir.path() / "home" / "Korvane"; }
    std::filesystem::path ProfileFolder(const std::string& sName) const { return UserFolder() / ("PROFILE_" + sName); }
    std::filesystem::path UserInfo(const std::string& sName) const { return ProfileFolder(sName) / "userinfo.xml"; }
    void WriteUserInfo(const std::string& sName, const std::string& sBody) const {
        m_dir.write("home/Korvane/PROFILE_" + sName + "/userinfo.xml",
                    "<?xml version=\"1.0\"?>\n<root>" + sBody + "</root>\n");
    }

    // The level must match exactly; the text may be any part of the entry, case included.
    bool Logged(const std::string& sText, int nLevel) const {
        for (const Entry& e : m_log)
            if (e.nLevel == nLevel && e.sText.find(sText) != std::string::npos)
                return true;
        return false;
    }

    std::vector<Entry> m_log;
    // m_dir belongs to the base class, so it is already built when this initialiser uses it.
    testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", m_dir.str() + "/documents"};

private:
    struct Listener : ILogListener {
        explicit Listener(std::vector<Entry>& log) : entries(log) {}
        void Write(int nLevel, const char*, const char* pszFile, int nLine, const StringA& sText, int) override {
            entries.push_back({nLevel, pszFile ? pszFile : "", nLine, sText.c_str()});
        }
        std::vector<Entry>& entries;
    };
};
