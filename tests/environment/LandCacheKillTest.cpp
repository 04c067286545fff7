// The shipped coast's land built as a start of the game builds it, killed at
// random moments while it writes what it computes for later starts (its
// piece's land data and collision tree, its items): the game data never
// changes, and the next start removes every temporary file a kill left.
#include "config/IEnvironment.h"
#include "config/UserFolder.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "environment/LandItem.h"
#include "environment/LandObject.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTempPrefix = ".korvane-save-";
constexpr int kKills = 40;

// Every file and folder below a folder, links followed, with what a write
// changes: size and write time (a folder's changes whenever a file is made,
// renamed or removed in it).
using Listing = std::map<std::string, std::tuple<bool, uintmax_t, fs::file_time_type>>;

Listing ListTree(const fs::path& root)
{
    Listing listing;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const bool bFolder = it->is_directory(error);
        listing[fs::relative(it->path(), root).string()] = {bFolder, bFolder ? 0 : it->file_size(error),
                                                            it->last_write_time(error)};
    }
    return listing;
}

std::set<std::string> Files(const fs::path& root, bool bTemporary)
{
    std::set<std::string> files;
    for (const auto& [name, entry] : ListTree(root))
        if (!std::get<0>(entry) && (fs::path(name).filename().string().rfind(kTempPrefix, 0) == 0) == bTemporary)
            files.insert(name);
    return files;
}

struct SeaFloor : IEnvironment {
    float GetFloorHeight() const override { return -30.0f; }
};

// A program folder whose game data is the built one, linked, and a user
// folder of its own.
class LandCacheKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sOldProgramFolder = ProgramFolder;
        const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
        fs::create_directories(GameData());
        for (const auto& entry : fs::directory_iterator(built))
            fs::create_symlink(entry.path(), GameData() / entry.path().filename());
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
    }
    void TearDown() override
    {
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
        ResetFixedFolders();
    }
    fs::path GameData() const { return m_dir.path() / "prog" / "gamedata"; }
    fs::path User() const { return m_dir.path() / "user" / "Korvane"; }

    // One start of the game as far as the coast's land: the user folder's
    // care, then the land built from the shipped environment's description.
    // In a process of its own, which ends when done.
    static pid_t Start()
    {
        const pid_t pid = fork();
        if (pid == 0) {
            PrepareUserFolder();
            SeaFloor environment;
            CLandObject land{&environment};
            XmlDocument doc(StringA("/ENVIRONMENTS/Coast.xml"), false);
            if (doc.EnterChild("dx9c") && doc.EnterChild("land"))
                land.EdaxStruct::LoadXml(doc);
            land.m_eBehaviour = CLandObject::ItemsBit;
            land.Init();
            _exit(land.GetLandMesh() && land.GetItems().IsBuilt() ? 0 : 3);
        }
        return pid;
    }
    static int WaitFor(pid_t pid)
    {
        int status = 0;
        return waitpid(pid, &status, 0) == pid ? status : -1;
    }
    void RemoveFinishedCaches() const
    {
        const fs::path cache = User() / "Cache";
        for (const std::string& name : Files(cache, false))
            fs::remove(cache / name);
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_env{"XDG_DATA_HOME", m_dir.str() + "/user"};
    StringA m_sOldProgramFolder;
};

TEST_F(LandCacheKillTest, KillsWhileTheCachesAreWrittenChangeNoGameDataAndLeaveNoTemporary)
{
    const Listing shipped = ListTree(GameData());
    ASSERT_FALSE(shipped.empty());
    const fs::path cache = User() / "Cache";

    // A whole start first: how long it takes, and the caches it writes.
    const Clock::time_point began = Clock::now();
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_EQ(WaitFor(first), 0) << "the land was built";
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    const std::set<std::string> caches = Files(cache, false);
    EXPECT_GE(caches.size(), 2u) << "the piece's copy and the items";
    EXPECT_EQ(ListTree(GameData()), shipped) << "the game data is not written";

    // Kills at random moments of such a start, on a fixed seed; each start
    // writes every cache again.
    std::mt19937 random(227);
    std::uniform_int_distribution<long long> moment(0, span.count());
    size_t nLeft = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        RemoveFinishedCaches();
        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(pid, SIGKILL);
        WaitFor(pid);
        nLeft += Files(cache, true).size();
        EXPECT_EQ(ListTree(GameData()), shipped) << "the game data is not written";
    }
    std::cout << kKills << " kills left " << nLeft << " temporary files in all for the next starts\n";

    // The start after the last kill removes what it left and writes every
    // cache whole.
    RemoveFinishedCaches();
    const pid_t last = Start();
    ASSERT_GT(last, 0);
    ASSERT_EQ(WaitFor(last), 0);
    EXPECT_TRUE(Files(User(), true).empty());
    EXPECT_EQ(Files(cache, false), caches);
    EXPECT_EQ(ListTree(GameData()), shipped) << "the game data is not written";
}

} // namespace
