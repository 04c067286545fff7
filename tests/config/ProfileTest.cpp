/*
 * Tests CProfile and CProfileManager against real files: which profile becomes active, when data
 * reaches the disk, and what happens to damaged, unreadable or half-saved files. Manager tests
 * typically prepare the user folder, create the singleton, and destroy it before reading
 * profiles.xml, which is written at that point. Profile tests mostly open a CProfile directly and
 * check its data or its userinfo.xml. Mission supplies statistics with a known rating, and the
 * replaced rename lets one test kill a forked child in the middle of a save.
 */
#include "FilePermissions.h"
#include "ProfileFixture.h"

#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "config/UserFolder.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <regex>
#include <set>
#include <string>

namespace {

// Set in a forked child: the whole-file writer's rename kills the process,
// as a crash between writing the temporary file and replacing the old one.
std::atomic<bool> g_bKillOnRename{false};

} // namespace

// A definition in the program is found before the C library's, so the code under test calls this
// one. With AT_FDCWD, renameat resolves relative paths just as rename does, so ordinary calls
// behave as usual.
extern "C" int rename(const char* pszOld, const char* pszNew) noexcept {
    // SIGKILL cannot be caught, so no handler or destructor gets to tidy up the temporary file.
    if (g_bKillOnRename)
        std::raise(SIGKILL);
    return ::renameat(AT_FDCWD, pszOld, AT_FDCWD, pszNew);
}

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

std::string Cp1251(const char* pszUtf8) {
    return os::TextCodec::Utf8ToCp1251(pszUtf8);
}

// Mirrors the name a new profile gets, so the tests hold under whichever account runs them, even
// one without a user name.
std::string ExpectedPlayerName() {
    const std::string sUser = os::UserName();
    return sUser.empty() ? "Default player" : Cp1251(sUser.c_str());
}

bool Contains(const std::string& sText, const std::string& sPart) {
    return sText.find(sPart) != std::string::npos;
}

// Builds statistics that should earn the wanted stars. The base has a completion time equal to the
// ideal of 100 and no ideal for kills or rescues, which gives five stars; the cases below spoil
// one grade after another. Values other than 5, 4 and 3 share the last case, so asking for 0 also
// gives one star.
CMissionAggregatedStats Mission(const char* pszName, int nExpectedRating, int nParty = 0) {
    CMissionAggregatedStats mission;
    mission.missionName = pszName;
    mission.missionUIName = pszName;
    mission.missionParty = nParty;
    mission.missionCompletionTimeIdeal = 100;
    mission.missionCompletionTime = 100;
    // Adds n vessels to one side. A death time above zero marks a vessel as lost and zero marks it
    // as a survivor, so lost enemies count as kills and surviving friends as saved.
    auto addNavals = [&](bool bFriendly, float fDeath, int n) {
        for (int i = 0; i < n; ++i) {
            CMissionNavalStats& naval = mission.missionNaval.AddTail(CMissionNavalStats())->value;
            naval.isFriendlyNaval = bFriendly ? 1 : 0;
            naval.timeOfDeath = fDeath;
        }
    };
    switch (nExpectedRating) {
    case 5: // every grade 1
        break;
    case 4: // B 3
        mission.killedEnimyUnitsIdeal = 10;
        // Four kills of the ten wanted. Missions of this kind also account for the kills in the
        // totals test below.
        addNavals(false, 5.0f, 4);
        break;
    case 3: // B 3, C 2
        mission.killedEnimyUnitsIdeal = 10;
        mission.savedFriendlyUnitsIdeal = 4;
        // Two of four friends survive, which keeps the C grade at 2; with none, as in the last
        // case, it is 3.
        addNavals(true, 0.0f, 2);
        break;
    default: // B 3, C 3, D 2: one star
        mission.killedEnimyUnitsIdeal = 10;
        mission.savedFriendlyUnitsIdeal = 4;
        mission.missionCompletionTime = 150;
        break;
    }
    return mission;
}

using ProfileManagerTest = ProfileFixture;
using ProfileTest = ProfileFixture;

TEST_F(ProfileManagerTest, FirstRunCreatesDefaultAndRemembersItAtShutDown) {
    CProfileManager* pManager = CProfileManager::Instance();
    ASSERT_TRUE(fs::exists(UserInfo("DEFAULT")));
    const std::string sInfo = readFile(UserInfo("DEFAULT"));
    EXPECT_TRUE(Contains(sInfo, "<profileGUID>DEFAULT</profileGUID>")) << sInfo;
    EXPECT_TRUE(Contains(sInfo, "<profileUIName>" + ExpectedPlayerName() + "</profileUIName>")) << sInfo;
    // The manager does not write its options while it runs; the file appears when the instance is
    // destroyed below.
    EXPECT_FALSE(fs::exists(UserFolder() / "profiles.xml"));

    RefPtr<CProfile> pProfile = pManager->GetCurrentProfile();
    EXPECT_STREQ(pProfile->GetName().c_str(), "DEFAULT");
    EXPECT_TRUE(pProfile->GetFolder().View().ends_with("PROFILE_DEFAULT\\"));
    // Released first, so that the test holds no reference to the profile while the manager shuts
    // down.
    pProfile.Reset();

    CProfileManager::DestroyInstance();
    const std::string sOptions = readFile(UserFolder() / "profiles.xml");
    EXPECT_TRUE(sOptions.starts_with("<?xml")) << sOptions;
    EXPECT_TRUE(Contains(sOptions, "<ActiveProfile>DEFAULT</ActiveProfile>")) << sOptions;
}

TEST_F(ProfileManagerTest, ActiveProfileComesBackNextRun) {
    // Cyrillic and markup characters together: the name must survive the code page, the escaping
    // in XML and its use as a folder name.
    const std::string sName = Cp1251("Сергей & <Co>");
    CProfileManager::Instance()->SelectProfile(sName.c_str());
    // No Save follows, so the login can come back only if destroying the manager saves the current
    // profile.
    CProfileManager::Instance()->GetCurrentProfile()->GetData().profileNetworkLogin = "captain";
    CProfileManager::DestroyInstance();

    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    EXPECT_EQ(std::string(pProfile->GetName().c_str()), sName);
    EXPECT_STREQ(pProfile->GetData().profileNetworkLogin.c_str(), "captain");
    // On disk the folder name is UTF-8, unlike the bytes that GetName returns.
    EXPECT_TRUE(fs::exists(UserFolder() / ("PROFILE_" + std::string("Сергей & <Co>")) / "userinfo.xml"));
}

TEST_F(ProfileManagerTest, NamesFromFilesNeverLeaveTheUserFolder) {
    // The separators themselves are refused, not just names that climb out: a/b would stay inside
    // the user folder and is turned down as well.
    const char* names[] = {"x/../../../escape", "x\\..\\..\\..\\escape", "a/b", "line\nbreak"};
    for (const char* pszName : names) {
        SCOPED_TRACE(pszName);
        m_dir.write("home/Korvane/profiles.xml", std::string("<root><ActiveProfile>") + pszName + "</ActiveProfile></root>");
        // Cleared so that the error found below belongs to this name and not to an earlier round.
        m_log.clear();

        RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
        EXPECT_STREQ(pProfile->GetName().c_str(), "DEFAULT");
        EXPECT_TRUE(Logged("cannot name a folder", Logger::Error));
        // Deleting takes a name directly, without a profile being opened, so it has to refuse the
        // same names itself.
        EXPECT_FALSE(CProfileManager::DeleteProfileFiles(pszName));
        pProfile.Reset();
        CProfileManager::DestroyInstance();
        // Shutdown writes the name really in use, so the bad one does not come back at the next
        // start.
        EXPECT_TRUE(Contains(readFile(UserFolder() / "profiles.xml"), "<ActiveProfile>DEFAULT</ActiveProfile>"));
    }
    EXPECT_FALSE(fs::exists(m_dir.path() / "escape"));
    EXPECT_FALSE(fs::exists(UserFolder() / "escape"));
}

TEST_F(ProfileManagerTest, UnusableOptionsFileChoosesTheLatestProfileOnDisk) {
    const struct {
        const char* name;
        const char* options; // profiles.xml as found
        std::vector<std::string> profiles; // written in this order, oldest first
        bool unreadable;
        const char* active;
        bool keptAside;
    } cases[] = {
        {"truncated, one profile", "<root><ActiveProfile>Capt", {"Captain"}, false, "Captain", true},
        {"empty, the latest of three", "", {"Old", "Latest", "DEFAULT"}, false, "DEFAULT", true},
        {"damaged, the latest of two", "<root><Active", {"First", "Second"}, false, "Second", true},
        {"damaged, none on disk", "<<<", {}, false, "DEFAULT", true},
        {"not readable", "<root><ActiveProfile>First</ActiveProfile></root>", {"First", "Second"}, true, "Second",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the profiles and the .damaged copy of the previous case, either of which would
        // change this one's outcome.
        fs::remove_all(UserFolder());
        // Times start an hour back and rise by a minute per profile, so they are distinct and the
        // last name listed is the newest. With Old, Latest and DEFAULT the choice must be DEFAULT,
        // whatever the names suggest.
        auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const std::string& sName : c.profiles) {
            WriteUserInfo(sName, "<profileGUID>" + sName + "</profileGUID>");
            fs::last_write_time(UserInfo(sName), time);
            // Creating userinfo.xml stamped the folder with the present time. Setting both alike
            // keeps the order clear whether the file's time or the folder's is compared.
            fs::last_write_time(ProfileFolder(sName), time);
            time += std::chrono::minutes(1);
        }
        const fs::path options = m_dir.write("home/Korvane/profiles.xml", c.options);
        testsupport::ScopedFilePermissions permissions;
        if (c.unreadable) {
            // A privileged process can read a file that has no permission bits, and then this case
            // would test nothing.
            if (!permissions.Active()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": file permissions cannot apply to this process\n";
                continue;
            }
            fs::permissions(options, fs::perms::none);
        }
        m_log.clear();
        EXPECT_STREQ(CProfileManager::Instance()->GetCurrentProfile()->GetName().c_str(), c.active);
        EXPECT_TRUE(Logged(std::string("Profile '") + c.active + "' is used", Logger::Error));
        // Content that was read and found damaged is kept under another name; a file that could
        // not be read stays where it is, since it may be intact.
        EXPECT_EQ(fs::exists(UserFolder() / "profiles.xml.damaged"), c.keptAside);
        if (c.keptAside)
            EXPECT_EQ(readFile(UserFolder() / "profiles.xml.damaged"), c.options);
        // Shutdown is when the options would be rewritten, so the file's final content is checked
        // after this.
        CProfileManager::DestroyInstance();
        if (c.unreadable) {
            // The test needs the permission back to read the file itself.
            fs::permissions(options, fs::perms::owner_all);
            EXPECT_EQ(readFile(options), c.options) << "a file the player may not read is not replaced";
        } else {
            EXPECT_TRUE(Contains(readFile(options), std::string("<ActiveProfile>") + c.active + "</ActiveProfile>"));
        }
    }
}

TEST_F(ProfileManagerTest, EmptySelectionFallsBackToDefault) {
    CProfileManager* pManager = CProfileManager::Instance();
    pManager->SelectProfile("Other");
    pManager->SelectProfile("");
    // An empty name drops the current profile without choosing another; DEFAULT is opened by the
    // next GetCurrentProfile.
    EXPECT_FALSE(pManager->HasCurrentProfile());
    // Left from the manager's creation. Without it, the fallback must create the file again rather
    // than reopen it.
    fs::remove(UserInfo("DEFAULT"));
    EXPECT_STREQ(pManager->GetCurrentProfile()->GetName().c_str(), "DEFAULT");
    EXPECT_TRUE(fs::exists(UserInfo("DEFAULT")));
}

TEST_F(ProfileManagerTest, EnumeratedCopiesAreReadOnly) {
    CProfileManager* pManager = CProfileManager::Instance();
    CProfile profile;
    profile.Open("A", false);
    ASSERT_TRUE(profile.Save());
    // A folder with the PROFILE_ prefix counts even without a userinfo.xml, while Stray below has
    // the file but not the prefix. That makes four: DEFAULT from the manager, A, Empty and NoId.
    fs::create_directories(ProfileFolder("Empty"));
    m_dir.write("home/Korvane/PROFILE_NoId/userinfo.xml", "<root><profileUIName>No id</profileUIName></root>");
    m_dir.write("home/Korvane/Stray/userinfo.xml", "<root/>");
    const std::string sBefore = readFile(UserInfo("A"));

    std::vector<RefPtr<CProfile>> profiles;
    pManager->EnumerateProfiles(profiles);
    std::set<std::string> names;
    for (const RefPtr<CProfile>& pCopy : profiles) {
        names.insert(pCopy->GetName().c_str());
        EXPECT_TRUE(pCopy->IsReadOnly());
        // The change stays in the copy: Save refuses, and the file of A is compared with its
        // earlier content below.
        pCopy->GetData().profileUIName = "changed";
        EXPECT_FALSE(pCopy->Save());
    }
    EXPECT_EQ(profiles.size(), 4u);
    EXPECT_TRUE(names.count("DEFAULT") && names.count("A") && names.count("NoId"));
    EXPECT_EQ(readFile(UserInfo("A")), sBefore);
    // Listing a profile must not create the file it lacks.
    EXPECT_FALSE(fs::exists(UserInfo("Empty")));
}

TEST_F(ProfileManagerTest, DeleteProfileFilesStopsAtTheFirstFailure) {
    for (const char* pszFile : {"startup_settings.xml", "settings_input.xml", "userinfo.xml"})
        m_dir.write(std::string("home/Korvane/PROFILE_Gone/") + pszFile, "<root/>");
    EXPECT_TRUE(CProfileManager::DeleteProfileFiles("Gone"));
    // The files go but the folder stays, so a second call finds nothing to delete and still
    // succeeds.
    EXPECT_TRUE(fs::is_empty(ProfileFolder("Gone")));
    EXPECT_TRUE(CProfileManager::DeleteProfileFiles("Gone"));

    // A folder in place of the bindings cannot be deleted as a file.
    m_dir.write("home/Korvane/PROFILE_Stuck/startup_settings.xml", "<root/>");
    m_dir.write("home/Korvane/PROFILE_Stuck/settings_input.xml/inner", "x");
    m_dir.write("home/Korvane/PROFILE_Stuck/userinfo.xml", "<root/>");
    EXPECT_FALSE(CProfileManager::DeleteProfileFiles("Stuck"));
    // The bindings come between these two files in the deleting order: what precedes them is gone,
    // and userinfo.xml, which comes after, is still there.
    EXPECT_FALSE(fs::exists(ProfileFolder("Stuck") / "startup_settings.xml"));
    EXPECT_TRUE(fs::exists(UserInfo("Stuck")));
}

TEST_F(ProfileManagerTest, StartupHookCreatesTheManager) {
    // Must come before LoadStartParameters, which runs the registered hooks and so brings the
    // manager into being.
    CProfileManager::RegisterStartupHook();
    INITIAL_PARAMS params;
    LoadStartParameters(params);
    EXPECT_TRUE(CProfileManager::HasInstance());
}

TEST_F(ProfileTest, MissingFieldsReadAsZeroButMissingFileKeepsDefaults) {
    // One option and two of the four ranks are given, so the checks can tell read values from
    // filled-in ones.
    WriteUserInfo("Partial", "<profileGUID>Partial</profileGUID>"
                             "<userOptions><dwComplexity val=\"3\"/></userOptions>"
                             "<userRank val=\"7\" index=\"0\"/><userRank val=\"2\" index=\"1\"/>");
    CProfile partial;
    partial.Open("Partial", false);
    const CGameOptions& options = partial.GetData().userOptions;
    EXPECT_EQ(options.dwComplexity, 3u);
    // Once a file is read, an absent field becomes zero and does not keep its default; the fresh
    // profile below has 1.0 here.
    EXPECT_EQ(options.fMasterVolume, 0.0f);
    EXPECT_FALSE(options.bKilometers);
    const ARRAY<uint32_t>& ranks = partial.GetData().userRank;
    // The array is filled up to four entries, the absent ones being zero.
    ASSERT_EQ(ranks.GetSize(), 4u);
    EXPECT_EQ(ranks[0], 7u);
    EXPECT_EQ(ranks[1], 2u);
    EXPECT_EQ(ranks[3], 0u);
    EXPECT_TRUE(Logged("Game settings: gameComplexity : 3; aiComplexity : 0", Logger::Notice));

    // Nothing is on disk for this name, so the defaults stand untouched. Opening does not write
    // them either; the file appears with Save.
    CProfile fresh;
    fresh.Open("Fresh", false);
    const CGameOptions& defaults = fresh.GetData().userOptions;
    EXPECT_EQ(defaults.dwComplexity, 11u);
    EXPECT_EQ(defaults.dwAiComplexity, 1u);
    EXPECT_FLOAT_EQ(defaults.fMasterVolume, 1.0f);
    EXPECT_FLOAT_EQ(defaults.fMusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(defaults.fVoiceVolume, 0.8f);
    EXPECT_TRUE(defaults.bKilometers);
    EXPECT_EQ(fresh.GetData().userRank.GetSize(), 4u);
    EXPECT_EQ(std::string(fresh.GetData().profileUIName.c_str()), ExpectedPlayerName());
    EXPECT_FALSE(fs::exists(UserInfo("Fresh")));
    EXPECT_TRUE(fresh.Save());
    EXPECT_TRUE(fs::exists(UserInfo("Fresh")));
}

TEST_F(ProfileTest, NewProfileHasAnIdButNoFolder) {
    CProfile profile;
    // Decimal digits, a t, then upper-case hexadecimal digits. regex_match has to cover the whole
    // name, so nothing may stand around them.
    EXPECT_TRUE(std::regex_match(profile.GetName().c_str(), std::regex("[0-9]+t[0-9A-F]+")));
    // Before Open the profile has an id but no folder, so there is nowhere to read from or write
    // to and both calls report failure.
    EXPECT_FALSE(profile.Load());
    EXPECT_FALSE(profile.Save());
    // Two ids made back to back must differ, so a coarse clock reading alone would not be enough.
    EXPECT_NE(CProfile::NewProfileId(), CProfile::NewProfileId());
}

TEST_F(ProfileTest, OpeningAnotherIdentitySavesTheFirst) {
    CProfile profile;
    profile.Open("First", false);
    profile.GetData().profileNetworkLogin = "first";
    profile.GetData().userOptions.fMasterVolume = 0.25f;
    // Open first saves the profile being left, then loads the new one. Without that order the
    // changes to First would be lost, as nothing here calls Save.
    profile.Open("Second", false);
    EXPECT_TRUE(Contains(readFile(UserInfo("First")), "<profileNetworkLogin>first</profileNetworkLogin>"));
    EXPECT_STREQ(profile.GetName().c_str(), "Second");
    // Second has no file, so its data must return to the defaults; the login or the volume of 0.25
    // showing up here would have leaked from First.
    EXPECT_TRUE(profile.GetData().profileNetworkLogin.IsEmpty());
    EXPECT_FLOAT_EQ(profile.GetData().userOptions.fMasterVolume, 1.0f);
}

TEST_F(ProfileTest, MarkupAndCyrillicSurviveSaveAndLoad) {
    // This name is used both as a folder name, where it stays as it is, and as text inside the
    // XML, where it has to be escaped.
    const std::string sName = "Tom&Jerry<1>";
    const std::string sUIName = Cp1251("Капитан <Smith> & Co");
    CProfile profile;
    profile.Open(sName.c_str(), false);
    profile.GetData().profileUIName = sUIName.c_str();
    profile.GetData().profileNetworkLogin = "a&b<c>";
    profile.GetData().profileNetworkPasswordHash = "q\"u'o&te";
    // The mission name is also the key for the rating lookup after loading, so it must come back
    // character for character.
    profile.RecordMissionStats(Mission("m&<1>", 5));
    ASSERT_TRUE(profile.Save());
    EXPECT_TRUE(Contains(readFile(UserInfo(sName)), "a&amp;b&lt;c&gt;"));

    CProfile loaded;
    loaded.Open(sName.c_str(), false);
    EXPECT_EQ(std::string(loaded.GetName().c_str()), sName);
    EXPECT_EQ(std::string(loaded.GetData().profileUIName.c_str()), sUIName);
    EXPECT_STREQ(loaded.GetData().profileNetworkLogin.c_str(), "a&b<c>");
    EXPECT_STREQ(loaded.GetData().profileNetworkPasswordHash.c_str(), "q\"u'o&te");
    EXPECT_EQ(loaded.GetMissionRating("m&<1>"), 5);
}

TEST_F(ProfileTest, DamagedFileIsKeptAsideNotOverwritten) {
    const std::string sBroken = "<root><profileGUID>Broken</profileGUID><missionStats>";
    m_dir.write("home/Korvane/PROFILE_Broken/userinfo.xml", sBroken);
    CProfile profile;
    profile.Open("Broken", false);
    EXPECT_TRUE(Logged("could not be read", Logger::Error));
    // The copy is made by Open, before Save can write defaults under the original name.
    EXPECT_EQ(readFile(ProfileFolder("Broken") / "userinfo.xml.damaged"), sBroken);
    // A damaged file counts as a missing one: the volume is the default 1.0, not the zero of an
    // absent field.
    EXPECT_FLOAT_EQ(profile.GetData().userOptions.fMasterVolume, 1.0f);
    ASSERT_TRUE(profile.Save());

    // Damaged again (an empty file this time): the first copy stays.
    m_dir.write("home/Korvane/PROFILE_Broken/userinfo.xml", "");
    CProfile again;
    again.Open("Broken", false);
    EXPECT_EQ(readFile(ProfileFolder("Broken") / "userinfo.xml.damaged"), sBroken);
    // A number is added when the .damaged name is taken, so an earlier copy, perhaps the one with
    // the player's data, is not overwritten.
    EXPECT_TRUE(fs::exists(ProfileFolder("Broken") / "userinfo.xml.damaged1"));
}

// Contrast with a damaged file: one that cannot be opened may be perfectly good, so it is neither
// moved aside nor replaced, and the profile refuses to save for as long as it is open.
TEST_F(ProfileTest, UnreadableFileIsLeftInPlaceAndNeverSavedOver) {
    testsupport::ScopedFilePermissions permissions;
    if (!permissions.Active())
        GTEST_SKIP() << "file permissions cannot apply to this process";
    WriteUserInfo("Locked", "<profileGUID>Locked</profileGUID><profileUIName>Mine</profileUIName>");
    const std::string sBefore = readFile(UserInfo("Locked"));
    fs::permissions(UserInfo("Locked"), fs::perms::none);
    CProfile profile;
    profile.Open("Locked", false);
    EXPECT_TRUE(Logged("cannot be read (Permission denied); the profile will not be saved", Logger::Error));
    EXPECT_FALSE(fs::exists(ProfileFolder("Locked") / "userinfo.xml.damaged"));
    EXPECT_FALSE(profile.Save());
    // Restored so that the test can read the file and compare it.
    fs::permissions(UserInfo("Locked"), fs::perms::owner_all);
    EXPECT_EQ(readFile(UserInfo("Locked")), sBefore);
}

TEST_F(ProfileTest, RecordingKeepsOneRecordPerMissionWithItsHistory) {
    CProfile profile;
    profile.Open("Rec", false);
    profile.RecordMissionStats(Mission("m1", 5));
    profile.RecordMissionStats(Mission("m2", 0));
    // Recorded again with m2 in between, so the record to replace is not the last one in the list.
    profile.RecordMissionStats(Mission("m1", 4));
    profile.RecordMissionStats(Mission("m2", 1));

    const LIST<CMissionAggregatedStats>& stored = profile.GetData().missionStats;
    ASSERT_EQ(stored.GetSize(), 2u);
    const CMissionAggregatedStats& m1 = stored.At(0);
    EXPECT_STREQ(m1.missionName.c_str(), "m1");
    // The new result takes the place of the old m1 at the front and carries its history on, oldest
    // first: 5, then 4.
    ASSERT_EQ(m1.missionCompletionHistory.GetSize(), 2u);
    EXPECT_EQ(m1.missionCompletionHistory[0], 5);
    EXPECT_EQ(m1.missionCompletionHistory[1], 4);
    // Compares addresses: the last statistics are the stored element itself, not a copy.
    EXPECT_EQ(profile.GetLastMissionStats(), &stored.At(1));
    EXPECT_EQ(profile.GetLastMissionStats()->missionRating, 1);

    EXPECT_TRUE(profile.HasMissionStats("m1"));
    EXPECT_TRUE(profile.IsMissionCompleted("m1"));
    // The rating is that of the newest attempt, 4, not the best one, 5.
    EXPECT_EQ(profile.GetMissionRating("m1"), 4);
    EXPECT_FALSE(profile.HasMissionStats("m3"));
    EXPECT_FALSE(profile.IsMissionCompleted("m3"));
    // An unknown mission also rates 0, like a failed one; HasMissionStats tells the two apart.
    EXPECT_EQ(profile.GetMissionRating("m3"), 0);

    // Recorded statistics are saved with the profile.
    CProfile loaded;
    // The first profile is still open and Save was never called, so the records must have reached
    // the disk through RecordMissionStats.
    loaded.Open("Rec", false);
    ASSERT_EQ(loaded.GetData().missionStats.GetSize(), 2u);
    EXPECT_EQ(loaded.GetData().missionStats.At(0).missionCompletionHistory.GetSize(), 2u);
    // The last mission belongs to the running session and is not restored from the file.
    EXPECT_EQ(loaded.GetLastMissionStats(), nullptr);
}

TEST_F(ProfileTest, CompletionCountsEarlierRatings) {
    CProfile profile;
    profile.Open("Hist", false);
    profile.RecordMissionStats(Mission("m1", 5));
    // Everything else is worth five stars, so the one open primary task alone brings the rating
    // down to 0.
    CMissionAggregatedStats failed = Mission("m1", 5);
    CMissionTaskStats& task = failed.missionTask.AddTail(CMissionTaskStats())->value;
    task.isPrimaryTask = 1;   // never completed: rating 0
    profile.RecordMissionStats(failed);
    EXPECT_EQ(profile.GetMissionRating("m1"), 0);
    // The earlier 5 is still in the history, and one successful attempt there is enough.
    EXPECT_TRUE(profile.IsMissionCompleted("m1"));
}

TEST_F(ProfileTest, TotalsAreSummedAfreshAndRanksNeverGoDown) {
    CProfile profile;
    profile.Open("Ranks", false);
    const int ratings[] = {5, 4, 4, 3};
    // The earliest start, 50, and the latest end, 400, both belong to the second mission. Taking
    // the first start and the last end instead would give 100 and 350.
    const uint32_t starts[] = {100, 50, 200, 300};
    const uint32_t ends[] = {150, 400, 250, 350};
    for (int i = 0; i < 4; ++i) {
        CMissionAggregatedStats mission = Mission(("m" + std::to_string(i)).c_str(), ratings[i]);
        mission.missionStartTimeUTC = starts[i];
        mission.missionEndTimeUTC = ends[i];
        profile.RecordMissionStats(mission);
    }
    const CMissionAggregatedStats& totals = profile.GetData().aggregatedStats;
    EXPECT_STREQ(totals.missionName.c_str(), "TOTAL");
    // Ratings add up to 5 + 4 + 4 + 3 = 16 and times to four times 100. The 8 kills are four from
    // each of the two four-star missions.
    EXPECT_EQ(totals.missionRating, 16);
    EXPECT_EQ(totals.missionCompletionTime, 400);
    EXPECT_EQ(totals.killedEnimyUnits, 8);
    EXPECT_EQ(totals.missionStartTimeUTC, 50u);
    EXPECT_EQ(totals.missionEndTimeUTC, 400u);
    EXPECT_EQ(totals.missionPointsTotal, 40);   // 10 - 0 points, four times
    // Repeated calls must start from zero again; adding to the existing totals would push the 40
    // points higher each time.
    profile.UpdateAggregatedStats();
    profile.UpdateAggregatedStats();
    EXPECT_EQ(totals.missionPointsTotal, 40);
    // Here h counts missions by rating: none at 0 to 2, one at 3, two at 4 and one at 5.
    EXPECT_EQ(profile.GetData().userRank[0], 2u);   // h = {0,0,0,1,2,1}

    // The 5-star mission done again with one star: the rank stays.
    profile.RecordMissionStats(Mission("m0", 1));
    EXPECT_EQ(profile.GetData().userRank[0], 2u);
    // The last argument sets missionParty, which selects the rank entry: party 1 raises
    // userRank[1] and leaves entry 2 at zero.
    profile.RecordMissionStats(Mission("side1", 5, 1));
    EXPECT_EQ(profile.GetData().userRank[1], 1u);
    EXPECT_EQ(profile.GetData().userRank[2], 0u);
}

TEST_F(ProfileTest, KilledDuringSaveLeavesTheOldFile) {
    CProfile profile;
    profile.Open("Crash", false);
    profile.GetData().profileUIName = "Before";
    ASSERT_TRUE(profile.Save());
    const std::string sBefore = readFile(UserInfo("Crash"));
    profile.GetData().profileUIName = "After";

    // The child gets its own copy of the profile, with the name After, but shares the disk with
    // the parent.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set in the child's memory alone, so renames in the parent go on working.
        g_bKillOnRename = true;
        profile.Save();
        // Reached only if Save returns without a rename. _exit skips destructors and the rest of
        // the test run in the child, and the parent then fails on WIFSIGNALED.
        _exit(0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(nStatus));
    EXPECT_EQ(WTERMSIG(nStatus), SIGKILL);

    // The new content goes to a temporary file first and rename is the step that replaces the old
    // one, so a death before it leaves the old file whole.
    EXPECT_EQ(readFile(UserInfo("Crash")), sBefore);
    bool bLeftover = false;
    // The leftover must hold the new text, which shows that the child died after writing and not
    // before it had begun.
    for (const fs::directory_entry& entry : fs::directory_iterator(ProfileFolder("Crash")))
        if (entry.path().filename().string().starts_with(".korvane-save-"))
            bLeftover = Contains(readFile(entry.path()), "After");
    EXPECT_TRUE(bLeftover);

    // The next start removes what the interrupted save left.
    EXPECT_EQ(PrepareUserFolder(), "");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UserFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".korvane-save-")) << entry.path();

    CProfile loaded;
    loaded.Open("Crash", false);
    EXPECT_STREQ(loaded.GetData().profileUIName.c_str(), "Before");
}

TEST_F(ProfileTest, SnapshotFolderIsCreatedInTheDocuments) {
    CProfile profile;
    // The profile was never opened, so the folder does not depend on a profile's own. The call
    // itself creates it, below the documents folder that the fixture sets through
    // XDG_DOCUMENTS_DIR.
    const StringA sFolder = profile.GetSnapshotFolder();
    EXPECT_TRUE(sFolder.View().ends_with("SNAPSHOTS\\"));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "documents" / "Korvane" / "SNAPSHOTS"));
}

} // namespace
