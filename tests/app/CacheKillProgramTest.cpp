// The real program killed at random moments while it writes what it computes
// from the game data for later starts (the coast's land data, its items and
// its surf): the game data never changes, and the next start removes every
// temporary file a kill left.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace {

using namespace programtest;
using Clock = std::chrono::steady_clock;

constexpr const char* kTempPrefix = ".korvane-save-";
constexpr int kKills = 40;

// Every file and folder below a folder, links followed, with what a write
// changes: its size and write time (a folder's changes with every file
// made, renamed or removed in it).
using Listing = std::map<std::string, std::tuple<bool, uintmax_t, fs::file_time_type>>;

Listing ListTree(const fs::path& root) {
    Listing listing;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const bool folder = it->is_directory(error);
        listing[fs::relative(it->path(), root).string()] = {folder, folder ? 0 : it->file_size(error),
                                                            it->last_write_time(error)};
    }
    return listing;
}

std::set<std::string> Files(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& [name, entry] : ListTree(root))
        if (!std::get<0>(entry))
            files.insert(name);
    return files;
}

std::set<std::string> Temporaries(const fs::path& root) {
    std::set<std::string> temps;
    for (const std::string& name : Files(root))
        if (fs::path(name).filename().string().rfind(kTempPrefix, 0) == 0)
            temps.insert(name);
    return temps;
}

// The caches the last whole start wrote go, so that every start writes them
// again; what kills left stays for the next start to find.
void RemoveFinishedCaches(const fs::path& cache) {
    for (const std::string& name : Files(cache))
        if (fs::path(name).filename().string().rfind(kTempPrefix, 0) != 0)
            fs::remove(cache / name);
}

// Waits until a file that was not there appears below the folder (the start
// has begun to write), or the copy has ended; says which.
bool WaitForNewFile(RunningCopy& copy, const fs::path& folder, const std::set<std::string>& before) {
    for (;;) {
        for (const std::string& name : Files(folder))
            if (!before.count(name))
                return true;
        if (copy.Ended())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

const std::string kCoastScript = "import _common\nimport _environment\n"
                                 "if _common.getRoot() is not None:\n"
                                 "    _environment.set('Coast.xml')\n"
                                 "frames = 0\n\n\ndef think():\n    global frames\n    frames += 1\n";
const std::string kArguments = "-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:2";

TEST(CacheKillProgram, KillsWhileTheCachesAreWrittenChangeNoGameDataAndLeaveNoTemporary) {
    ProgramCopy folder(StartIni("coast"), {}, {{"coast.py", kCoastScript}, {"coast.xml", "<root/>\n"}});
    const fs::path gamedata = folder.Program().parent_path() / "gamedata";
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    const fs::path cache = player.UserFolder() / "Cache";
    const Listing shipped = ListTree(gamedata);
    ASSERT_FALSE(shipped.empty());

    // A whole start first: how long it writes, from its first cache file to
    // its end, and which caches it writes.
    Clock::duration window{};
    {
        RunningCopy copy(player, kArguments);
        ASSERT_TRUE(copy.WaitUntilRunning()) << "the game started";
        ASSERT_TRUE(WaitForNewFile(copy, cache, {})) << "the game wrote a cache";
        const Clock::time_point began = Clock::now();
        copy.WaitFor([] { return false; });
        window = Clock::now() - began;
        ASSERT_EQ(copy.End(), 0);
    }
    const std::set<std::string> caches = Files(cache);
    ASSERT_FALSE(caches.empty());
    EXPECT_TRUE(Temporaries(cache).empty());
    EXPECT_EQ(ListTree(gamedata), shipped) << "the game data is not written";

    // Kills at random moments of that span, on a fixed seed. Each start
    // first removes what the kill before it left.
    std::mt19937 random(227);
    std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(window).count());
    int nLeft = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        RemoveFinishedCaches(cache);
        const std::set<std::string> left = Temporaries(player.UserFolder());
        const std::set<std::string> before = Files(cache);
        RunningCopy copy(player, kArguments);
        ASSERT_TRUE(copy.WaitUntilRunning()) << "the game started";
        if (WaitForNewFile(copy, cache, before))
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        copy.Kill();
        for (const std::string& name : left)
            EXPECT_FALSE(fs::exists(player.UserFolder() / name)) << name << " survived the next start";
        nLeft += int(Temporaries(player.UserFolder()).size());
        EXPECT_TRUE(Temporaries(gamedata).empty());
    }
    std::cout << kKills << " kills left " << nLeft << " temporary files for the next start\n";

    // A start after the last kill removes what it left and writes every
    // cache whole; the game data is as shipped.
    const bool bLeft = !Temporaries(player.UserFolder()).empty();
    RemoveFinishedCaches(cache);
    ASSERT_EQ(player.Run(kArguments), 0);
    EXPECT_TRUE(Temporaries(player.UserFolder()).empty());
    EXPECT_EQ(Files(cache), caches);
    EXPECT_EQ(ListTree(gamedata), shipped) << "the game data is not written";
    if (bLeft) {
        EXPECT_NE(player.Log().find("temporary files of interrupted saves from"), std::string::npos);
    }
}

} // namespace
