#pragma once
#include "config/MissionAggregatedStats.h"
#include "config/ProfileData.h"
#include "core/RefClass.h"
#include "core/StringA.h"

#include <cstdint>

// One player's profile: identity, game options, ranks and mission
// statistics, stored as "userinfo.xml" in the folder "PROFILE_<name>" of the
// user folder. A read-only profile (a copy listed by the manager) is never
// saved.
class CProfile : public RefClass<0> {
public:
    static constexpr const char* kDefaultName = "DEFAULT";
    static constexpr const char* kFolderPrefix = "PROFILE_";
    static constexpr const char* kFileName = "userinfo.xml";
    // Longest name accepted: its folder name must fit the host's limit even
    // when every letter takes two bytes there.
    static constexpr uint32_t kMaxNameLength = 100;

    // Defaults and a new profile id as the name; no folder yet.
    CProfile();

    // Takes the identity of the named profile (DEFAULT for an empty or
    // unusable name), creating its folder, and loads it. The identity held
    // before is saved first.
    bool Open(const StringA& sName, bool bReadOnly);
    // Loads the profile whose "userinfo.xml" is at sPath; the folder is that
    // file's folder.
    bool OpenFromPath(const StringA& sPath, bool bReadOnly);
    // Reads "userinfo.xml" when present; a damaged file is kept aside under
    // another name so that the next save cannot overwrite it. False without
    // a folder.
    bool Load();
    // Writes "userinfo.xml" whole; false for a read-only or folderless
    // profile or when the file could not be written.
    bool Save();

    // The documents folder's "SNAPSHOTS" folder, created when missing.
    const StringA& GetSnapshotFolder();

    bool HasMissionStats(const StringA& sMission) const;
    bool IsMissionCompleted(const StringA& sMission) const;
    int GetMissionRating(const StringA& sMission) const;
    // Scores a finished mission's statistics, replaces the mission's stored
    // record (keeping its rating history), updates totals and ranks and
    // saves the profile.
    void RecordMissionStats(const CMissionAggregatedStats& mission);
    // Recomputes the totals and the ranks from the stored records; ranks
    // never go down.
    void UpdateAggregatedStats();

    const StringA& GetName() const noexcept { return m_data.profileGUID; }
    const StringA& GetFolder() const noexcept { return m_data.m_sFolder; }
    const CMissionAggregatedStats* GetLastMissionStats() const noexcept { return m_pLastMissionStats; }
    bool IsReadOnly() const noexcept { return m_dwReadOnly != 0; }
    sProfileData& GetData() noexcept { return m_data; }
    const sProfileData& GetData() const noexcept { return m_data; }

    // "<counter>t<time in hex>", unique within a run.
    static StringA NewProfileId();
    // A name that keeps its folder inside the user folder: not empty, no
    // separators or control characters, not too long.
    static bool IsUsableName(const StringA& sName);
    // The user folder + "PROFILE_" + name + separator.
    static StringA FolderOfProfile(const StringA& sName);

private:
    const CMissionAggregatedStats* FindMissionStats(const StringA& sMission) const;
    void ReadFile(const StringA& sPath);
    void SumTotals();
    void RaiseRanks();

    uint32_t m_dwReadOnly = 0;
    // Set while a damaged "userinfo.xml" could not be moved aside.
    bool m_bSaveBlocked = false;
    sProfileData m_data;
    CMissionAggregatedStats* m_pLastMissionStats = nullptr;
};
