/*
 * Keeps one player's profile in memory and moves it to and from its folder on disk. Open and
 * OpenFromPath first try to save the identity held so far, then reset the data, set the folder and
 * call Load, which hands an existing file to ReadFile. A file that cannot be read, or is damaged
 * and cannot be moved aside, sets m_bSaveBlocked, and Save then refuses to write.
 * RecordMissionStats puts a scored record into the mission list, from which totals and ranks are
 * recomputed. m_pLastMissionStats points into that list, so it is cleared whenever its record
 * goes.
 */
#include "config/Profile.h"

#include "config/DamagedFile.h"
#include "config/Dictionary.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "core/XmlDocument.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kProfileLog = "GAMERELEASE\\Profiles";
constexpr const char* kTotalName = "TOTAL";
// Ratings counted towards a rank: a 5-star mission is one step, and so are
// two 4-star, four 3-star or ten 2-star missions.
constexpr int kRankDivisors[CMissionAggregatedStats::kMaxRating + 1] = {0, 0, 10, 4, 2, 1};

// Stored values come from files; sums of them wrap instead of overflowing.
int WrapAdd(int a, int b)
{
    // Unsigned addition is defined to wrap, where signed overflow is undefined: 2147483647 plus 1
    // gives -2147483648.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

StringA DefaultPlayerName()
{
    const std::string sUser = os::UserName();
    // The user name arrives as UTF-8, while the profile's texts are 8-bit Windows-1251, hence the
    // conversion.
    if (!sUser.empty())
        return StringA(os::TextCodec::Utf8ToCp1251(sUser).c_str());
    return Gui::Dictionary::Instance().Translate("Default player");
}

} // namespace

CProfile::CProfile()
{
    // The id makes the name non-empty, but without a folder Save still returns false, so a fresh
    // object writes nothing.
    m_data.profileGUID = NewProfileId();
}

StringA CProfile::NewProfileId()
{
    static std::mutex s_mutex;
    static int s_nCounter = 0;
    std::lock_guard lock(s_mutex);
    ++s_nCounter;
    // The counter tells apart ids made within the same second, and the time tells apart runs.
    // Counter 1 at time 255 gives "1tFF".
    return FormatString("%it%X", s_nCounter, static_cast<uint32_t>(std::time(nullptr)));
}

bool CProfile::IsUsableName(const StringA& sName)
{
    if (sName.IsEmpty() || sName.GetLength() > kMaxNameLength)
        return false;
    for (const char ch : sName.View()) {
        // Plain char may be signed: a Cyrillic letter such as 0xE0 would then be negative and be
        // taken for a control character below 0x20.
        const auto uch = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || uch < 0x20 || uch == 0x7F)
            return false;
    }
    return true;
}

StringA CProfile::FolderOfProfile(const StringA& sName)
{
    return GetUserFolderPath() + kFolderPrefix + sName + "\\";
}

bool CProfile::Open(const StringA& sName, bool bReadOnly)
{
    // Has to come before the reset below, because Save writes whatever m_data holds at that
    // moment.
    if (!GetName().IsEmpty())
        Save();
    StringA sUsed = sName.IsEmpty() ? StringA(kDefaultName) : sName;
    if (!IsUsableName(sUsed)) {
        Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__,
                               "Profile name '%s' cannot name a folder; profile '%s' is used instead", sUsed.c_str(),
                               kDefaultName);
        sUsed = kDefaultName;
    }
    // Another identity starts from the defaults, not from what this one held.
    m_data = sProfileData();
    m_pLastMissionStats = nullptr;
    m_bSaveBlocked = false;
    // Set before loading, so that the profile has its name even when there is no file yet.
    m_data.profileGUID = sUsed;
    m_data.m_sFolder = FolderOfProfile(sUsed);
    os::CreateFolders(m_data.m_sFolder.View());
    const bool bLoaded = Load();
    // Changed only after the save at the top, which must still follow the previous profile's mode.
    m_dwReadOnly = bReadOnly ? 1 : 0;
    return bLoaded;
}

bool CProfile::OpenFromPath(const StringA& sPath, bool bReadOnly)
{
    if (!GetName().IsEmpty() && !GetFolder().IsEmpty())
        Save();
    m_data = sProfileData();
    m_pLastMissionStats = nullptr;
    m_bSaveBlocked = false;
    m_data.m_sFolder = GetFolderOfPath(sPath, false);
    const bool bLoaded = Load();
    // Also the case when the file was missing or damaged, since the reset above left the id empty.
    if (m_data.profileGUID.IsEmpty()) {
        // A file without its id: the folder's name tells it.
        const StringA sFolderName = GetFolderOfPath(m_data.m_sFolder, true);
        // For a folder ending in "\PROFILE_Player1\" the parent's length is cut off the front, the
        // separator is trimmed and the prefix dropped, which leaves "Player1". A folder without
        // the prefix gets a new id.
        StringA sLeaf = m_data.m_sFolder.Substr(sFolderName.GetLength());
        sLeaf.TrimRight("\\");
        const StringA sPrefix(kFolderPrefix);
        m_data.profileGUID = sLeaf.Left(sPrefix.GetLength()) == sPrefix ? sLeaf.Substr(sPrefix.GetLength())
                                                                         : NewProfileId();
    }
    m_dwReadOnly = bReadOnly ? 1 : 0;
    return bLoaded;
}

bool CProfile::Load()
{
    if (m_data.m_sFolder.IsEmpty())
        return false;
    const StringA sPath = m_data.m_sFolder + kFileName;
    if (os::PathExists(sPath.View()))
        ReadFile(sPath);
    if (m_data.profileUIName.IsEmpty())
        m_data.profileUIName = DefaultPlayerName();
    // A missing or damaged file still counts as success: the profile then goes on with the values
    // it held before the call.
    return true;
}

void CProfile::ReadFile(const StringA& sPath)
{
    StringA sReason;
    // Tested before parsing, so that a file which merely cannot be opened is not taken for a
    // damaged one and moved aside.
    if (DamagedFile::IsUnreadable(sPath, sReason)) {
        // Not damage: the file stays as it is, and is not replaced.
        m_bSaveBlocked = true;
        Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__,
                               "Profile file '%s' cannot be read (%s); the profile will not be saved", sPath.c_str(),
                               sReason.c_str());
        return;
    }
    std::unique_ptr<char[]> pText(ReadTextFile(sPath.c_str()));
    XmlDocument doc;
    if (pText && doc.ParseText(pText.get())) {
        // Loading refills the mission list that this pointer refers into, so it is dropped first.
        m_pLastMissionStats = nullptr;
        m_data.LoadXml(doc);
        return;
    }
    // Saving over a damaged file would lose what is left of the player's
    // statistics: keep it aside, or refuse to save while it cannot be.
    const StringA sAside = DamagedFile::KeepAside(sPath);
    if (!sAside.IsEmpty()) {
        Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__,
                               "Profile file '%s' could not be read; it was kept as '%s'", sPath.c_str(),
                               sAside.c_str());
        // Saving stays allowed here: the old file has moved, so the next Save writes a new one in
        // its place.
        return;
    }
    m_bSaveBlocked = true;
    Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__,
                           "Profile file '%s' could not be read nor moved aside; the profile will not be saved",
                           sPath.c_str());
}

bool CProfile::Save()
{
    if (m_dwReadOnly || m_data.m_sFolder.IsEmpty())
        return false;
    const StringA sPath = m_data.m_sFolder + kFileName;
    if (m_bSaveBlocked) {
        Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__,
                               "Profile file '%s' is damaged and was not replaced", sPath.c_str());
        return false;
    }
    // The folder may have gone since the profile was opened.
    os::CreateFolders(m_data.m_sFolder.View());
    XmlDocument doc(sPath, true);
    m_data.TransferXml(doc, EDAX_MODE_FILES, 0);
    // Texts are escaped: a name with '<' or '&' must read back.
    if (!SaveDocumentToFile(*doc.GetDocument(), sPath, pugi::format_indent)) {
        Logger::Instance().Log(Logger::Error, kProfileLog, __LINE__, "Could not write profile file '%s'",
                               sPath.c_str());
        return false;
    }
    return true;
}

const StringA& CProfile::GetSnapshotFolder()
{
    // Worked out once per identity: Open and OpenFromPath reset m_data, which empties the cached
    // path. The folder is created only on that first request.
    if (m_data.m_sSnapshotFolder.IsEmpty()) {
        m_data.m_sSnapshotFolder = GetDocumentsFolderPath() + "SNAPSHOTS\\";
        os::CreateFolders(m_data.m_sSnapshotFolder.View());
    }
    return m_data.m_sSnapshotFolder;
}

// The result points into the list and is good only until that record is erased or the data is
// replaced.
const CMissionAggregatedStats* CProfile::FindMissionStats(const StringA& sMission) const
{
    for (const CMissionAggregatedStats& stats : m_data.missionStats)
        if (stats.missionName == sMission)
            return &stats;
    return nullptr;
}

bool CProfile::HasMissionStats(const StringA& sMission) const
{
    return FindMissionStats(sMission) != nullptr;
}

bool CProfile::IsMissionCompleted(const StringA& sMission) const
{
    const CMissionAggregatedStats* pStats = FindMissionStats(sMission);
    if (!pStats)
        return false;
    if (pStats->missionRating > 0)
        return true;
    // A failed replay does not undo an earlier success: with a current rating of 0 and a history
    // of 3, 0 the mission still counts as completed.
    return std::any_of(pStats->missionCompletionHistory.begin(), pStats->missionCompletionHistory.end(),
                       [](int nRating) { return nRating > 0; });
}

int CProfile::GetMissionRating(const StringA& sMission) const
{
    const CMissionAggregatedStats* pStats = FindMissionStats(sMission);
    // A mission without a record and a negative rating read from a file both give 0.
    return pStats && pStats->missionRating > 0 ? pStats->missionRating : 0;
}

void CProfile::RecordMissionStats(const CMissionAggregatedStats& mission)
{
    CMissionAggregatedStats scored;
    scored.CalcScore(mission);

    LIST<CMissionAggregatedStats>& stored = m_data.missionStats;
    for (auto* pNode = stored.GetHead(); pNode; pNode = pNode->pNext) {
        if (pNode->value.missionName != scored.missionName)
            continue;
        // The history is taken over before the old node goes, and the new rating is appended
        // further down: a stored history of 3 followed by a rating of 5 becomes 3, 5.
        scored.missionCompletionHistory = pNode->value.missionCompletionHistory;
        // Erasing destroys the record, so a pointer to it must be cleared beforehand.
        if (m_pLastMissionStats == &pNode->value)
            m_pLastMissionStats = nullptr;
        // Erase ends the node's life, and the loop's step would read pNext from it, so the break
        // has to follow directly.
        stored.Erase(pNode);
        break;
    }
    // From here on the list's own element is used, because scored has been moved from.
    CMissionAggregatedStats& recorded = stored.AddTail(std::move(scored))->value;
    recorded.missionCompletionHistory.Add(recorded.missionRating);
    m_pLastMissionStats = &recorded;
    // The new record must already be in the list, as totals and ranks are computed from it. Save
    // comes last, so that the file holds all of them.
    UpdateAggregatedStats();
    Save();
}

void CProfile::UpdateAggregatedStats()
{
    SumTotals();
    RaiseRanks();
}

void CProfile::SumTotals()
{
    CMissionAggregatedStats& totals = m_data.aggregatedStats;
    totals.missionName = kTotalName;
    totals.killedEnimyUnits = 0;
    totals.savedFriendlyUnits = 0;
    totals.missionCompletionTime = 0;
    totals.missionRating = 0;
    totals.missionStartTimeUTC = 0;
    totals.missionEndTimeUTC = 0;
    // Summed afresh like the others, so that it does not grow with every
    // recording.
    totals.missionPointsTotal = 0;

    // The first record supplies both times. Taking the minimum against the 0 set above would keep
    // the earliest start at 0.
    bool bFirst = true;
    for (const CMissionAggregatedStats& stats : m_data.missionStats) {
        totals.killedEnimyUnits = WrapAdd(totals.killedEnimyUnits, stats.killedEnimyUnits);
        totals.savedFriendlyUnits = WrapAdd(totals.savedFriendlyUnits, stats.savedFriendlyUnits);
        totals.missionCompletionTime = WrapAdd(totals.missionCompletionTime, stats.missionCompletionTime);
        totals.missionRating = WrapAdd(totals.missionRating, stats.missionRating);
        // Adds how far a mission's points fall short of 10, not the points themselves. Missions
        // with 7, 12 and -5 points add 3, 0 and 10, which makes 13.
        const float fShortfall = std::clamp(10.0f - static_cast<float>(stats.missionPointsTotal), 0.0f, 10.0f);
        totals.missionPointsTotal = static_cast<int>(static_cast<float>(totals.missionPointsTotal) + fShortfall);
        if (bFirst) {
            totals.missionStartTimeUTC = stats.missionStartTimeUTC;
            totals.missionEndTimeUTC = stats.missionEndTimeUTC;
            bFirst = false;
        } else {
            totals.missionStartTimeUTC = std::min(totals.missionStartTimeUTC, stats.missionStartTimeUTC);
            totals.missionEndTimeUTC = std::max(totals.missionEndTimeUTC, stats.missionEndTimeUTC);
        }
    }
}

void CProfile::RaiseRanks()
{
    // The loop below indexes one rank per side, so the array must have all four entries.
    while (m_data.userRank.GetSize() < sProfileData::kSides)
        m_data.userRank.Add(0);
    for (uint32_t nSide = 0; nSide < sProfileData::kSides; ++nSide) {
        // One slot per rating from 0 to 5; a stored 7 is counted as 5 and a -1 as 0, which keeps
        // the index in range.
        uint32_t counts[CMissionAggregatedStats::kMaxRating + 1] = {};
        for (const CMissionAggregatedStats& stats : m_data.missionStats) {
            // A record whose party is outside 0..3 counts for no side.
            if (stats.missionParty != static_cast<int>(nSide))
                continue;
            // Ratings from a file may lie outside 0..5.
            ++counts[std::clamp(stats.missionRating, 0, CMissionAggregatedStats::kMaxRating)];
        }
        uint32_t dwRank = 0;
        // Starts at 2 because the divisors for 0 and 1 are zero. Each rating is divided on its own
        // and remainders are dropped: one 5-star, three 4-star and five 3-star missions give 1 + 1
        // + 1 = 3.
        for (int nRating = 2; nRating <= CMissionAggregatedStats::kMaxRating; ++nRating)
            dwRank += counts[nRating] / kRankDivisors[nRating];
        // Replaying a mission with a lower rating can lower the computed rank, but the stored one
        // stays.
        if (dwRank > m_data.userRank[nSide])
            m_data.userRank[nSide] = dwRank;
    }
}
