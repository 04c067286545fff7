/*
 * Tests file functions that take Windows-style paths on a POSIX system: backslashes and another
 * letter case must find the existing entry. Whole-file saves go through a temporary file that a
 * rename puts in place, so the tests count folder entries after success and failure to catch
 * leftovers, and check which files the cleanup of interrupted saves removes. Each test works in
 * its own TempDir, and checks that need a mount or enforced permissions are skipped where the
 * process can't have them.
 */
#include "platform/os/Files.h"

#include "FilePermissions.h"
#include "SmallDisk.h"
#include "TempDir.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <iterator>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Counts direct entries only, hidden ones included, so a leftover dot file shows up; it does not
// descend into subfolders.
size_t CountEntries(const fs::path& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(WriteFileWholeTest, CreatesAndReplacesWithoutLeftovers) {
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/Profile.xml";
    ASSERT_TRUE(os::WriteFileWhole(path, "first", 5));
    EXPECT_EQ(testsupport::readFile(path), "first");
    ::chmod(path.c_str(), 0640);

    // The existing file is found by another spelling and keeps its mode.
    ASSERT_TRUE(os::WriteFileWhole(dir.str() + "\\PROFILE.XML", "second!", 7));
    EXPECT_EQ(testsupport::readFile(path), "second!");
    // This is the 0640 from the chmod above: the replacement must take over the old file's mode
    // instead of the temporary's.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // One entry means that PROFILE.XML did not become a second file and no temporary stayed.
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    ASSERT_TRUE(os::WriteFileWhole(path, "", 0));
    EXPECT_EQ(testsupport::readFile(path), "");
}

TEST(WriteFileWholeTest, FailureLeavesTheOldFileAndNoTemporary) {
    testsupport::TempDir dir;
    // A folder in the way: the rename fails after the data was written.
    fs::create_directory(dir.path() / "taken");
    dir.write("taken/inside.txt", "keep");
    EXPECT_FALSE(os::WriteFileWhole(dir.str() + "/taken", "data", 4));
    EXPECT_EQ(testsupport::readFile(dir.path() / "taken/inside.txt"), "keep");
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    EXPECT_FALSE(os::WriteFileWhole(dir.str() + "/missing/x.txt", "data", 4));
    EXPECT_FALSE(os::WriteFileWhole(dir.str() + "/", "data", 4));
}

TEST(WriteFileWholeTest, InterruptedSavesAreRemovedFromTheWholeFolderTree) {
    testsupport::TempDir dir;
    const char* removed[] = {
        ".korvane-save-AbC123",
        "PROFILE_A/.korvane-save-zz9",
        // Compiled effects keep the source's folders below the cache folder.
        "Materials/Techniques.pfx/Water/.korvane-save-q1",
        "Materials/Techniques.pfx/Water/Sea/.korvane-save-q2",
    };
    for (const char* name : removed)
        dir.write(name, "half");
    // The last two test the name match: .korvane-saved-notes has a d where the temporaries have a
    // hyphen, and Korvane.log lacks the leading dot.
    const char* kept[] = {"PROFILE_A/userinfo.xml", "Materials/Techniques.pfx/Water/Sea/sea.fxo", ".korvane-saved-notes",
                          "Korvane.log"};
    for (const char* name : kept)
        dir.write(name, "whole");
    // A link to a folder elsewhere is not followed: that folder is not ours.
    testsupport::TempDir outside;
    outside.write(".korvane-save-theirs", "not ours");
    fs::create_directory_symlink(outside.path(), dir.path() / "Materials/linked");
    // Must be 4; following the link would add a fifth.
    EXPECT_EQ(os::RemoveInterruptedSaves(dir.str()), int(std::size(removed)));
    for (const char* name : removed)
        EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_TRUE(fs::exists(outside.path() / ".korvane-save-theirs"));
    EXPECT_EQ(os::RemoveInterruptedSaves(dir.str() + "/missing"), 0);
}

TEST(WriteFileWholeTest, FolderWriteErrorTellsWhyNothingCanBeSaved) {
    testsupport::TempDir dir;
    EXPECT_EQ(os::FolderWriteError(dir.str()), "");
    EXPECT_EQ(CountEntries(dir.path()), 0u) << "the probe leaves nothing";
    EXPECT_EQ(os::FolderWriteError(dir.str() + "/missing"), "No such file or directory");

    // Size-limited mounts give real errors from the kernel. The fill flag marks the disk that must
    // be used up first; the read-only one fails without it.
    const struct {
        const char* name;
        const char* options;
        bool fill;
        const char* reason;
    } disks[] = {
        {"full", "size=64k", true, "No space left on device"},
        {"read-only", "ro,size=64k", false, "Read-only file system"},
    };
    for (const auto& d : disks) {
        SCOPED_TRACE(d.name);
        testsupport::ScopedSmallDisk disk(dir.path() / d.name, d.options);
        // Mounting needs privileges. The loop goes on instead of using GTEST_SKIP, which would
        // return from the whole test and leave out the other disk.
        if (!disk.Active()) {
            std::cout << "[ SKIPPED  ] " << d.name << " disk: this process may not mount a file system\n";
            continue;
        }
        if (d.fill)
            disk.Fill();
        EXPECT_EQ(os::FolderWriteError(dir.str() + "/" + d.name), d.reason);
        EXPECT_FALSE(os::WriteFileWhole(dir.str() + "/" + d.name + "/x.xml", "data", 4));
        EXPECT_EQ(os::RemoveInterruptedSaves(dir.str() + "/" + d.name), 0) << "no temporary file was left";
    }
}

TEST(WriteFileWholeTest, ReadAccessErrorTellsMissingFromForbidden) {
    testsupport::TempDir dir;
    dir.write("open.txt", "x");
    EXPECT_EQ(os::ReadAccessError(dir.str() + "/open.txt"), 0);
    EXPECT_EQ(os::ReadAccessError(dir.str() + "/missing.txt"), ENOENT);
    testsupport::ScopedFilePermissions permissions;
    // Root, for one, passes permission checks on reading, and the EACCES below would not come.
    if (!permissions.Active())
        GTEST_SKIP() << "file permissions cannot apply to this process";
    fs::permissions(dir.path() / "open.txt", fs::perms::none);
    EXPECT_EQ(os::ReadAccessError(dir.str() + "/open.txt"), EACCES);
}

TEST(FileWriteTimeTest, UsesTheWindowsFileTimeScale) {
    testsupport::TempDir dir;
    const fs::path file = dir.write("a.txt", "a");
    // 2001-09-09 01:46:40 UTC is 1e9 seconds after 1970.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 500}};
    // The second entry is the modification time, the one expected below. Its extra 500 ns are five
    // units of 100 ns, so a result cut to whole seconds fails too.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Windows file times count 100 ns units from 1601, which is 11644473600 seconds before 1970.
    // The sum is 12644473600 seconds, times 10000000 units, plus 5: 126444736000000005.
    EXPECT_EQ(os::FileWriteTime(file.string()), (1000000000ULL + 11644473600ULL) * 10000000ULL + 5);
    EXPECT_EQ(os::FileWriteTime(dir.str() + "/A.TXT"), os::FileWriteTime(file.string()));
    EXPECT_EQ(os::FileWriteTime(dir.str() + "/none.txt"), 0u);
}

TEST(FoldersTest, CreatesAndListsFolders) {
    testsupport::TempDir dir;
    EXPECT_TRUE(os::CreateFolders(dir.str() + "\\a\\b\\c\\"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
    EXPECT_TRUE(os::CreateFolder(dir.str() + "/A/B")); // exists under another spelling
    // CreateFolder makes one level only, and the parent x is missing; CreateFolders above makes
    // the whole chain.
    EXPECT_FALSE(os::CreateFolder(dir.str() + "/x/y"));
    dir.write("a/file.txt", "x");

    auto entries = os::ListFolder(dir.str() + "/A");
    // Folder order is up to the file system, so sorting comes before the checks by index.
    std::sort(entries.begin(), entries.end(), [](auto& l, auto& r) { return l.name < r.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].name, "file.txt");
    EXPECT_FALSE(entries[1].folder);
    EXPECT_TRUE(os::ListFolder(dir.str() + "/nothing").empty());
}

TEST(FoldersTest, OpensAndRemovesThroughOtherSpellings) {
    testsupport::TempDir dir;
    dir.write("Data/Log.txt", "abc");
    FILE* f = os::OpenFile(dir.str() + "\\DATA\\log.TXT", "rb");
    ASSERT_NE(f, nullptr);
    // The fourth byte stays zero and ends the text for EXPECT_STREQ.
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(os::RemoveFile(dir.str() + "/data/LOG.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "Data/Log.txt"));
    EXPECT_FALSE(os::RemoveFile(dir.str() + "/data/LOG.txt"));
}

} // namespace
