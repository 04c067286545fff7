// Searching a folder by a name pattern: what the file choosers list.
#include "platform/os/FolderSearch.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(FolderSearchTest, PatternsMatchLikeTheSystemSearch)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"x.txt", "*.txt", true},
        {"X.TXT", "*.txt", true},          // letters in either case
        {"x.txt.bak", "*.txt", false},     // the whole name must match
        {"noext", "*.*", true},            // a closing ".*" takes no extension too
        {"readme", "readme.*", true},
        {"readmes", "readme.*", false},
        {"a.b.c", "*.*", true},
        {"ab", "a?", true},
        {"a", "a?", false},                // '?' is exactly one character
        {"abcabd", "*abd", true},          // back-tracking past a false start
        {"abcabc", "*abd", false},
        {"anything", "*", true},
        {"", "*", true},
        {"x.txt", "", false},
        {"\xC0\xE1.txt", "??.txt", true},  // one byte is one character
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::NameMatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

std::vector<std::string> Names(const std::vector<os::FoundEntry>& entries)
{
    std::vector<std::string> names;
    for (const os::FoundEntry& entry : entries)
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    return names;
}

TEST(FolderSearchTest, ListsTheLinksFirstAndMatchingEntriesOfTheFolder)
{
    testsupport::TempDir dir;
    dir.write("Sub/inner.txt", "");
    dir.write("x.txt", "");
    dir.write("y.xml", "");
    dir.write("\xD0\x90.txt", ""); // Cyrillic capital A in UTF-8
    std::filesystem::create_directory(dir.path() / "more.txt");

    std::vector<std::string> all = Names(os::FindEntries(dir.str() + "/*"));
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "./");
    EXPECT_EQ(all[1], "../");
    std::sort(all.begin() + 2, all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"./", "../", "Sub/", "more.txt/", "x.txt", "y.xml", "\xC0.txt"}));

    // The links do not match "*.txt"; a folder that does is listed as one.
    std::vector<std::string> texts = Names(os::FindEntries(dir.str() + "\\*.TXT"));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"more.txt/", "x.txt", "\xC0.txt"}));

    // The folder part is found in any letter case, with either separator.
    EXPECT_EQ(Names(os::FindEntries(dir.str() + "\\sub\\*.txt")), (std::vector<std::string>{"inner.txt"}));
}

TEST(FolderSearchTest, RootHasNoLinksAndAMissingFolderNothing)
{
    for (const os::FoundEntry& entry : os::FindEntries("/*"))
        EXPECT_TRUE(entry.name != "." && entry.name != "..") << entry.name;
    testsupport::TempDir dir;
    EXPECT_TRUE(os::FindEntries(dir.str() + "/missing/*").empty());
    EXPECT_TRUE(os::FindEntries(dir.str() + "/missing/").empty());
}

} // namespace
