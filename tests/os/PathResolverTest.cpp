/*
 * Resolves paths against a real folder tree: names in another letter case, with either separator
 * or in Windows-1251 must lead to the spelling on disk. The fixture builds a small tree for each
 * test, and the lookups go through ResolvePath and PathExists, with the PathResolver instance
 * counting system calls. Folder listings are kept between calls, so several tests change the disk
 * between two lookups to catch an outdated answer.
 */
#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"

#include "TempDir.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.write("GameData/Missions/Intro.XML", "<root/>");
        m_dir.write("GameData/gui/skin.xml", "<skin/>");
        // The closing slash lets the tests append a relative path directly to the root.
        m_root = m_dir.str() + "/";
    }
    testsupport::TempDir m_dir;
    std::string m_root;
};

TEST_F(PathResolverTest, MatchesEachComponentIgnoringCaseAndSeparators) {
    struct Case {
        std::string path;
        std::string expected; // relative to the temp folder
    };
    // Runs of separators shrink to a single '/', but a closing one is kept.
    const std::vector<Case> cases = {
        {"GameData/Missions/Intro.XML", "GameData/Missions/Intro.XML"},
        {"gamedata\\MISSIONS\\intro.xml", "GameData/Missions/Intro.XML"},
        {"GAMEDATA/gui\\SKIN.xml", "GameData/gui/skin.xml"},
        {"gamedata\\\\missions//intro.xml", "GameData/Missions/Intro.XML"},
        {"gamedata/missions/", "GameData/Missions/"},
        // From the first missing component on, the rest stays as written.
        {"gamedata\\Missing\\Sub\\x.xml", "GameData/Missing/Sub/x.xml"},
        {"GAMEDATA/missions/New.xml", "GameData/Missions/New.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::ResolvePath(m_root + c.path), m_root + c.expected) << c.path;
}

TEST_F(PathResolverTest, ExactNameWinsOverOtherSpellings) {
    // Adds folders that differ only in letter case, gui and Gui, so the test needs a
    // case-sensitive file system.
    m_dir.write("GameData/Gui/Skin.xml", "<other/>");
    EXPECT_EQ(os::ResolvePath(m_root + "GameData/gui/skin.xml"), m_root + "GameData/gui/skin.xml");
    EXPECT_EQ(os::ResolvePath(m_root + "GameData/Gui/Skin.xml"), m_root + "GameData/Gui/Skin.xml");
}

TEST_F(PathResolverTest, SeesFilesCreatedAfterTheFolderWasListed) {
    // The failed lookup has to come first: it leaves a listing without second.xml behind, which
    // the new file then makes outdated.
    EXPECT_FALSE(os::PathExists(m_root + "gamedata/missions/second.xml"));
    m_dir.write("GameData/Missions/Second.xml", "x");
    EXPECT_TRUE(os::PathExists(m_root + "gamedata/missions/second.xml"));
    EXPECT_EQ(os::ResolvePath(m_root + "gamedata/missions/SECOND.XML"), m_root + "GameData/Missions/Second.xml");
}

TEST_F(PathResolverTest, ListedFoldersCostAtMostOneSystemCallALookup) {
    // A file looked up through five search folders, found in the last.
    for (int i = 0; i < 4; ++i)
        m_dir.write("Search" + std::to_string(i) + "/other.txt", "x");
    m_dir.write("Search4/Wanted.TXT", "x");
    os::PathResolver& resolver = os::PathResolver::Instance();
    // Adds up the hits instead of stopping at the first, so each round asks all five folders: four
    // misses and one hit give 1.
    auto lookup = [&] {
        int found = 0;
        for (int i = 0; i < 5; ++i)
            found += os::PathExists(m_root + "search" + std::to_string(i) + "\\wanted.txt") ? 1 : 0;
        return found;
    };
    EXPECT_EQ(lookup(), 1); // lists the folders
    struct Case {
        const char* pszWhat;
        std::function<bool()> fn;
        uint64_t maxCalls;
    };
    // PathExists may ask the system once even for a listed name, to confirm it; ResolvePath has to
    // manage from the listing alone. Five folders at one call each allow 5.
    const std::vector<Case> cases = {
        {"a found name", [&] { return os::PathExists(m_root + "SEARCH4/wanted.txt"); }, 1},
        {"a missing name", [&] { return !os::PathExists(m_root + "search0/wanted.txt"); }, 1},
        {"resolving a found name", [&] {
             return os::ResolvePath(m_root + "search4/WANTED.txt") == m_root + "Search4/Wanted.TXT";
         }, 0},
        {"five search folders", [&] { return lookup() == 1; }, 5},
    };
    for (const Case& c : cases) {
        // Only the difference counts, so the listing done by the first round is not charged to a
        // case.
        const uint64_t before = resolver.SystemCalls();
        EXPECT_TRUE(c.fn()) << c.pszWhat;
        EXPECT_LE(resolver.SystemCalls() - before, c.maxCalls) << c.pszWhat;
    }
}

TEST_F(PathResolverTest, RemovedFileIsNoLongerFound) {
    EXPECT_TRUE(os::PathExists(m_root + "gamedata/gui/SKIN.xml"));
    // Removed behind the resolver's back: nothing tells it, so it has to notice by itself.
    std::filesystem::remove(m_root + "GameData/gui/skin.xml");
    EXPECT_FALSE(os::PathExists(m_root + "gamedata/gui/SKIN.xml"));
    // The name returns in a third spelling, and the resolver must answer with that one and not
    // with the spelling it had listed before.
    m_dir.write("GameData/gui/Skin.Xml", "again");
    EXPECT_TRUE(os::PathExists(m_root + "gamedata/gui/SKIN.xml"));
    EXPECT_EQ(os::ResolvePath(m_root + "gamedata/gui/skin.xml"), m_root + "GameData/gui/Skin.Xml");
}

TEST_F(PathResolverTest, ConvertsEightBitNamesToUtf8) {
    // "Миссия" in Windows-1251 names the UTF-8 folder on disk.
    m_dir.write("Миссия/a.txt", "a");
    // Six bytes for six letters, against twelve in UTF-8. The sequence is not valid UTF-8, since
    // 0xCC is not followed by a continuation byte.
    const std::string cp1251 = "\xCC\xE8\xF1\xF1\xE8\xFF";
    EXPECT_TRUE(os::PathExists(m_root + cp1251 + "\\A.TXT"));
}

// A leading separator is not enough: the first component must also exist at the root of the
// machine. The cases rely on /tmp being there and on /MISSIONS being absent.
TEST(HostAbsolutePathTest, TellsRootFoldersFromDataPaths) {
    EXPECT_TRUE(os::IsHostAbsolutePath("/tmp/x.xml"));
    EXPECT_TRUE(os::IsHostAbsolutePath("\\tmp\\x.xml"));
    EXPECT_FALSE(os::IsHostAbsolutePath("\\MISSIONS\\x.xml"));
    EXPECT_FALSE(os::IsHostAbsolutePath("/no-such-root-folder/x"));
    EXPECT_FALSE(os::IsHostAbsolutePath("tmp/x"));
    EXPECT_FALSE(os::IsHostAbsolutePath("/"));
    EXPECT_FALSE(os::IsHostAbsolutePath(""));
}

} // namespace

namespace {

TEST_F(PathResolverTest, ThreadsResolveWhileFilesAppear) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Intro.XML stays in place all the time, so a different answer can only come from
                // threads disturbing each other.
                if (os::ResolvePath(m_root + "GAMEDATA\\missions\\intro.xml") != m_root + "GameData/Missions/Intro.XML")
                    ++wrong;
                // One thread writes N0, N20 and so on up to N180, ten files, each making the
                // folder's listing outdated while the other threads read it.
                if (t == 0 && i % 20 == 0)
                    m_dir.write("GameData/Missions/N" + std::to_string(i) + ".xml", "x");
                // The result is ignored because N0.xml may not be written yet; the call only adds
                // load.
                os::PathExists(m_root + "gamedata/missions/n0.XML");
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(os::PathExists(m_root + "gamedata/missions/N180.XML"));
}

} // namespace
