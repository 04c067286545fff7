// A game killed outright while a mission ends (the debriefing opening, the
// profile being saved) keeps the player's profile whole: it reads back with
// every completion saved before the kill, the next start takes away the
// temporary file of a save the kill cut short, and that start loads the
// profile without a word of damage.
#include "ProgramFixture.h"
#include "config/ProfileData.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include <signal.h>
#include <sys/stat.h>

namespace profilekill {
namespace {

namespace fs = std::filesystem;
using programtest::Player;
using programtest::RunningCopy;

constexpr int kKills = 20;
// Each end of the mission records it and saves the profile: a run of them
// keeps the saves going long enough for a kill to land in one.
constexpr int kEndsPerRun = 200;

std::string EndingMission() {
    return "import _common, _map, _naval, _trigger\n"
           "from _interactive import RelationType\n"
           "root = _common.getRoot()\n"
           "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
           "root.attach(boat)\n"
           "_map.setMissionStatisticParameters(30, 0, 1)\n"
           "_map.addMissionTask('Hold the line', 0, 10)\n"
           "clock = _trigger.createChronometerTrigger()\n"
           "def due():\n"
           "    _map.markMissionTaskAsCompleted('Hold the line')\n"
           "    for n in range(" +
           std::to_string(kEndsPerRun) +
           "):\n"
           "        _map.endMission(True)\n"
           "    print('ends done', flush=True)\n"
           "clock.signalCutoff.connect(due)\n"
           "clock.run(0.2)\n";
}

fs::path ProfileFile(const Player& player) { return player.UserFolder() / "PROFILE_DEFAULT" / "userinfo.xml"; }

// The temporary files of saves in the user folder and below.
std::set<fs::path> SaveTemps(const Player& player) {
    std::set<fs::path> temps;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(player.UserFolder(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename().string().starts_with(".korvane-save-"))
            temps.insert(it->path());
    return temps;
}

// How many completions the saved profile holds; -1 when the file is not a
// whole document (a strict parse) or holds no record of the mission.
int SavedCompletions(const Player& player) {
    const std::string text = testsupport::readFile(ProfileFile(player));
    pugi::xml_document strict;
    const pugi::xml_parse_result parsed = strict.load_string(text.c_str());
    if (!parsed) {
        ADD_FAILURE() << "the saved profile is not whole: " << parsed.description() << " at " << parsed.offset;
        return -1;
    }
    sProfileData data;
    data.LoadFromString(text.c_str());
    if (data.missionStats.GetSize() != 1)
        return -1;
    return int(data.missionStats.At(0).missionCompletionHistory.GetSize());
}

// What tells one save of a file from the next: the file put in its place,
// or, written in place, its time and length.
using FileStamp = std::tuple<ino_t, int64_t, int64_t, off_t>;

FileStamp StampOf(const fs::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
}

// Waits, looking every millisecond, until a save has changed the profile
// file: the log is written a few times a second, too seldom to time a kill
// by.
bool ProfileSaved(const Player& player, const FileStamp& before) {
    while (StampOf(ProfileFile(player)) == before) {
        if (std::chrono::steady_clock::now() > programtest::TestBudgetEnd())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The log's lines that say the profile could not be read or saved.
std::vector<std::string> ProfileComplaints(const std::string& log) {
    std::vector<std::string> complaints;
    for (const std::string& line : programtest::LinesOfLevel(log, "Error   "))
        if (line.find("rofile") != std::string::npos || line.find("userinfo") != std::string::npos)
            complaints.push_back(line);
    return complaints;
}

TEST(ProfileKillProgram, AGameKilledWhileAMissionEndsKeepsItsProfileWhole) {
    programtest::ProgramCopy folder(programtest::StartIni("ending"), {},
                                      {{"ending.py", EndingMission()}, {"ending.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    const std::string arguments = "-windowed -width:160 -height:120 -constantframetime:0.05";

    // One whole run first: the profile holds a mission record to keep, and
    // the run tells how long its saves take. The profile is there from the
    // start, so that the first save is the mission's.
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml",
                         "<?xml version=\"1.0\"?>\n<root>\n\t<profileGUID>DEFAULT</profileGUID>\n</root>\n");
    player.WriteUserFile("profiles.xml",
                         "<?xml version=\"1.0\"?>\n<root>\n\t<ActiveProfile>DEFAULT</ActiveProfile>\n</root>\n");
    std::chrono::steady_clock::duration ending{};
    {
        RunningCopy copy(player, arguments);
        ASSERT_TRUE(copy.WaitUntilRunning());
        FileStamp file = StampOf(ProfileFile(player));
        ASSERT_TRUE(ProfileSaved(player, file)) << "the mission's first end";
        const auto first = std::chrono::steady_clock::now();
        auto last = first;
        file = StampOf(ProfileFile(player));
        // Each look notes when the profile last changed.
        ASSERT_TRUE(copy.WaitFor(
            [&] {
                if (const FileStamp now = StampOf(ProfileFile(player)); now != file) {
                    file = now;
                    last = std::chrono::steady_clock::now();
                }
                return player.Log().find("ends done") != std::string::npos;
            },
            "the mission's last end"));
        ending = last - first;
        EXPECT_EQ(copy.End(), 0);
    }
    std::cout << "The mission's saves took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(ending).count() << " ms" << std::endl;
    int nSaved = SavedCompletions(player);
    ASSERT_EQ(nSaved, kEndsPerRun);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("kill moments from seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A quarter of the kills fall after the saves, while the debriefing
    // opens; the saves slow down as the record's history grows.
    std::uniform_int_distribution<long long> killAfterUs(
        0, std::chrono::duration_cast<std::chrono::microseconds>(ending).count() * 4 / 3);
    std::set<fs::path> leftTemps;
    int nCutShort = 0, nAmongTheSaves = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        const FileStamp before = StampOf(ProfileFile(player));
        RunningCopy copy(player, arguments);
        ASSERT_TRUE(copy.WaitUntilRunning());
        // The start clears what the last kill left before it saves anything.
        ASSERT_TRUE(ProfileSaved(player, before)) << "the mission's first end";
        const std::string startLog = player.Log();
        for (const fs::path& temp : leftTemps)
            EXPECT_FALSE(fs::exists(temp)) << temp << " was left by the last kill and is still there";
        EXPECT_EQ(ProfileComplaints(startLog), std::vector<std::string>{}) << "the profile loads";

        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(copy.Pid(), SIGKILL);
        EXPECT_EQ(copy.End(), 128 + SIGKILL) << "the copy was killed, not ended";

        const int nNow = SavedCompletions(player);
        EXPECT_GE(nNow, nSaved) << "completions saved before the kill were lost";
        EXPECT_LE(nNow, nSaved + kEndsPerRun);
        nAmongTheSaves += nNow > nSaved && nNow < nSaved + kEndsPerRun;
        if (nNow >= nSaved)
            nSaved = nNow;
        leftTemps = SaveTemps(player);
        nCutShort += leftTemps.empty() ? 0 : 1;
    }
    std::cout << nAmongTheSaves << " of " << kKills << " kills came among the saves, " << nCutShort
              << " in the middle of one" << std::endl;

    // A last whole run loads what the kills left and adds its own ends.
    ASSERT_EQ(player.Run(arguments + " -quitafterframe:40"), 0);
    EXPECT_EQ(ProfileComplaints(player.Log()), std::vector<std::string>{}) << "the profile loads";
    EXPECT_EQ(SavedCompletions(player), nSaved + kEndsPerRun);
    EXPECT_EQ(SaveTemps(player), std::set<fs::path>{}) << "no temporary file is left";
}

} // namespace
} // namespace profilekill
