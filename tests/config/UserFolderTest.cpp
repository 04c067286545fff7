// The user folder at start-up and its cache: temporary files of interrupted
// saves removed (the game data's only once they are old, another copy may be
// saving there), and where a cache computed from the game data is kept.
#include "config/UserFolder.h"
#include "core/FileSystem.h"

#include "GameDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path UserFolder(const testsupport::GameDataFolder& data) { return data.Dir().path() / "user" / "Korvane"; }

void Age(const fs::path& file, std::chrono::minutes age)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

TEST(UserFolderTest, StartUpRemovesTheTemporariesOfItsOwnAndOldOnesOfTheGameData)
{
    testsupport::GameDataFolder data;
    const fs::path user = UserFolder(data);
    const fs::path cache = data.Dir().write("user/Korvane/Cache/tmp/x/LAND/Test/.korvane-save-a1", "half a copy");
    const fs::path profile = data.Dir().write("user/Korvane/PROFILE_A/.korvane-save-b2", "half a profile");
    const fs::path finished = data.Dir().write("user/Korvane/Cache/tmp/x/LAND/Test/1.vq", "a whole copy");
    const fs::path old = data.Write("NAVALS/Elco/.korvane-save-c3", "an editor's save of yesterday");
    const fs::path fresh = data.Write("NAVALS/Elco/.korvane-save-d4", "an editor's save under way");
    Age(old, std::chrono::minutes(24 * 60));
    Age(fresh, std::chrono::minutes(5));

    EXPECT_EQ(PrepareUserFolder(), "");
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(profile));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(finished));
    EXPECT_TRUE(fs::exists(fresh)) << "another copy of the game may be writing it";
}

TEST(UserFolderTest, ACacheFileMirrorsTheWholePathOfItsDataInTheUserFolder)
{
    testsupport::GameDataFolder data;
    const fs::path piece = data.Write("LAND/Test/1.vq", "piece");
    const std::string expected =
        (UserFolder(data) / "Cache").string() + fs::path(piece).lexically_normal().string();
    // The piece named from the game-data root, by its host path, and a file
    // not written yet: each stands below "Cache" by its whole path.
    EXPECT_EQ(GetCacheFilePath("/LAND/Test/1.vq").c_str(), expected);
    EXPECT_EQ(GetCacheFilePath(StringA(piece.string().c_str())).c_str(), expected);
    EXPECT_EQ(GetCacheFilePath("\\LAND\\Test\\Items.itm").c_str(),
              (UserFolder(data) / "Cache").string() + (piece.parent_path() / "Items.itm").string());

    // A second copy of the game, in a program folder of its own, keeps its
    // own cache in the same user folder.
    const StringA sProgram = ProgramFolder;
    testsupport::TempDir second;
    ProgramFolder = (second.str() + "/").c_str();
    CFileSystem::DestroyInstance();
    const std::string theirs = GetCacheFilePath("/LAND/Test/1.vq").c_str();
    ProgramFolder = sProgram;
    CFileSystem::DestroyInstance();
    EXPECT_NE(theirs, expected);
    EXPECT_EQ(theirs.rfind((UserFolder(data) / "Cache").string(), 0), 0u) << theirs;

    // A copy stands for its piece while it is not older.
    const fs::path copy = data.Dir().write("copy.vq", "copy");
    const StringA sCopy(copy.string().c_str()), sPiece(piece.string().c_str());
    EXPECT_TRUE(IsCacheFileCurrent(sCopy, sPiece));
    Age(copy, std::chrono::minutes(10));
    EXPECT_FALSE(IsCacheFileCurrent(sCopy, sPiece)) << "the piece changed after the copy was made";
    EXPECT_FALSE(IsCacheFileCurrent(StringA((data.Dir().path() / "none.vq").string().c_str()), sPiece));
}

} // namespace
