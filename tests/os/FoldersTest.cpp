/*
 * Checks the lookups of per-user and program folders against environments built in a temporary
 * folder. The same functions are called again under changed variables and must give new answers,
 * so they have to read the environment at the call. The folders come back with a closing slash.
 */
#include "platform/os/Folders.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(UserFoldersTest, UserDataFolderFollowsXdgAndIsCreated) {
    testsupport::TempDir dir;
    {
        testsupport::ScopedEnv data("XDG_DATA_HOME", dir.str() + "/xdg");
        EXPECT_EQ(os::UserDataFolder(), dir.str() + "/xdg/Korvane/");
        EXPECT_TRUE(fs::is_directory(dir.path() / "xdg/Korvane"));
    }
    testsupport::ScopedEnv home("HOME", dir.str() + "/home");
    // Unset, empty and relative values count alike: the XDG rules accept only absolute paths, so
    // each falls back to .local/share under HOME.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>(""),
                                                    std::optional<std::string>("relative/path")}) {
        testsupport::ScopedEnv data("XDG_DATA_HOME", value);
        EXPECT_EQ(os::UserDataFolder(), dir.str() + "/home/.local/share/Korvane/");
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "home/.local/share/Korvane"));
}

TEST(UserFoldersTest, DocumentsFolderFromXdgUserDirsOrDefault) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv home("HOME", dir.str());
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg");
    // Cleared because this variable outranks user-dirs.dirs, as the last step shows; a value from
    // the developer's session would spoil the first two checks.
    testsupport::ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
    EXPECT_EQ(os::DocumentsFolder(), dir.str() + "/Documents/");

    // The lookup has to pass over the comment and the desktop entry, then put the value of HOME in
    // place of $HOME.
    dir.write("cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(os::DocumentsFolder(), dir.str() + "/Papers/");

    testsupport::ScopedEnv docs("XDG_DOCUMENTS_DIR", dir.str() + "/Explicit");
    EXPECT_EQ(os::DocumentsFolder(), dir.str() + "/Explicit/");
}

TEST(UserFoldersTest, ProgramFolderAndUserName) {
    const std::string folder = os::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::canonical("/proc/self/exe").parent_path().string() + "/", folder);

    // The expected name belongs to the effective user id, not to the USER variable.
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(os::UserName(), pw->pw_name);
}

} // namespace
