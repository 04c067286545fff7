/*
 * Maps files written to a temporary folder and checks the outcome, the size and the bytes seen
 * through the mapping. An empty file opens with size 0, while a path without a regular file is
 * reported as not found.
 */
#include "platform/os/Files.h"
#include "platform/os/MappedFile.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(MappedFileTest, MapsTheWholeFileByAnySpelling)
{
    testsupport::TempDir dir;
    // The length is passed along because the content holds a zero byte: 2 + 1 + 1 + 4 = 8 bytes,
    // of which a C string would show three.
    ASSERT_TRUE(os::WriteFileWhole(dir.str() + "/Hull.vq", "vq\x03\0rest", 8));
    os::MappedFile file;
    ASSERT_EQ(file.Open(dir.str() + "\\HULL.VQ"), os::MappedFile::Result::Opened);
    ASSERT_EQ(file.Size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), 8), std::string("vq\x03\0rest", 8));
    file.Close();
    EXPECT_EQ(file.Data(), nullptr);
    EXPECT_EQ(file.Size(), 0u);
}

TEST(MappedFileTest, EmptyMissingAndFolder)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(os::WriteFileWhole(dir.str() + "/empty.vq", "", 0));
    std::filesystem::create_directory(dir.path() / "folder.vq");
    struct Case {
        const char* name;
        os::MappedFile::Result result;
    };
    // A missing parent folder and a path that names a folder give the same result as a missing
    // file.
    for (const Case& c : {Case{"empty.vq", os::MappedFile::Result::Opened},
                          Case{"missing.vq", os::MappedFile::Result::NotFound},
                          Case{"nowhere/missing.vq", os::MappedFile::Result::NotFound},
                          Case{"folder.vq", os::MappedFile::Result::NotFound}}) {
        os::MappedFile file;
        EXPECT_EQ(file.Open(dir.str() + "/" + c.name), c.result) << c.name;
        EXPECT_EQ(file.Size(), 0u) << c.name;
    }
}

} // namespace
