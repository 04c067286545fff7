#pragma once
#include "config/Profile.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <vector>

// Knows the active profile and remembers it across runs in "profiles.xml"
// in the user folder; creates the default profile on first use, lists the
// profiles on disk and switches between them. One per process.
class CProfileManager {
public:
    static constexpr const char* kFileName = "profiles.xml";

    // What "profiles.xml" holds.
    struct sProfileManagerOptions : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ActiveProfile;
    };

    // Created on first use; the construction loads at once.
    static CProfileManager* Instance();
    static bool HasInstance() noexcept;
    // Saves the current profile and "profiles.xml", then deletes the manager.
    static void DestroyInstance();
    // Registers the manager's creation to run once the start parameters
    // are read.
    static void RegisterStartupHook();

    // The current profile; without one, "DEFAULT" is selected, saved and
    // returned.
    RefPtr<CProfile> GetCurrentProfile();
    // Makes the named profile current; an empty name leaves none. The
    // profile released is not saved.
    void SelectProfile(const StringA& sName);
    // Read-only copies of every profile on disk: every sub-folder of the
    // user folder holding a "userinfo.xml".
    void EnumerateProfiles(std::vector<RefPtr<CProfile>>& profiles) const;
    // Deletes the named profile's settings and data files (the folder
    // stays); false at the first file that cannot be deleted, or for a name
    // that cannot name a profile folder.
    static bool DeleteProfileFiles(const StringA& sName);

    const StringA& GetActiveProfileName() const noexcept { return m_options.ActiveProfile; }
    bool HasCurrentProfile() const noexcept { return static_cast<bool>(m_pCurrentProfile); }

    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

private:
    CProfileManager();
    void Load();
    // False for a file that cannot be used (kept aside when damaged).
    bool ReadOptions(const StringA& sPath);
    // The usable profile folder written last; empty when there is none.
    static StringA LatestProfileOnDisk();
    void Save();

    RefPtr<CProfile> m_pCurrentProfile;
    sProfileManagerOptions m_options;
    bool m_bLoaded = false;
    bool m_bSaveBlocked = false;
};

// The current profile's game options; the defaults while no profile
// manager exists.
const CGameOptions& CurrentGameOptions();
