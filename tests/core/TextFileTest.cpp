/*
 * Checks the text and system helpers against real files in a temporary folder. The reading test
 * writes raw bytes to disk, runs them through ReadTextFile and compares the result with
 * single-byte Windows-1251 text, which is what the engine works on. The other tests cover snippet
 * lookup, insertion at a marker, UTF-8 conversion, file write times and the processor count, and
 * share no state with each other.
 */
#include "core/SystemUtils.h"

#include "TempDir.h"

#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct TextBlock {
    std::unique_ptr<char[]> data;
    // Takes ownership of the array and releases it with delete[], so one returned pointer must go
    // into one TextBlock.
    explicit TextBlock(char* p) : data(p) {}
    bool null() const { return !data; }
    // Null and an empty text both come out as "", which is why the cases check null() separately.
    // Copying stops at the first zero byte.
    std::string str() const { return data ? std::string(data.get()) : std::string(); }
};

TEST(ReadTextFileTest, ConvertsUnicodeFilesToEngineText) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool expectNull;
        std::string expected;
    };
    const std::string privet = "\xCF\xF0\xE8\xE2\xE5\xF2"; // "Привет" in Windows-1251
    // The UTF-16 inputs hold zero bytes and so need explicit lengths. In "utf16le", after the mark
    // FF FE, the pairs 3C 00, 1F 04, 40 04, 3E 00 are '<', U+041F, U+0440, '>' and give
    // "<\xCF\xF0>". A byte order mark with nothing behind it is returned as plain bytes, while an
    // empty file gives null.
    const std::vector<Case> cases = {
        {"empty", "", true, ""},
        {"bom only", "\xEF\xBB\xBF", false, "\xEF\xBB\xBF"},
        {"utf16 mark only", "\xFF\xFE", false, "\xFF\xFE"},
        {"plain", "<root>\xD0\x9F</root>", false, "<root>\xD0\x9F</root>"},
        {"utf8 bom cyrillic", "\xEF\xBB\xBF<a>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</a>", false, "<a>" + privet + "</a>"},
        {"utf16le", std::string("\xFF\xFE<\0\x1F\x04@\x04>\0", 10), false, "<\xCF\xF0>"},
        {"utf16be", std::string("\xFE\xFF\0<\x04\x1F\x04@\0>", 10), false, "<\xCF\xF0>"},
        {"utf16 odd byte", std::string("\xFF\xFE" "a\0b", 5), false, "a"},
        {"utf16 inner zero", std::string("\xFF\xFE" "a\0\0\0b\0", 8), false, "a"},
        {"utf8 unmappable", "\xEF\xBB\xBFx\xE4\xB8\xADy", false, "x?y"},
    };
    for (const Case& c : cases) {
        const auto path = dir.write(c.name, c.bytes);
        const TextBlock text(ReadTextFile(path.c_str()));
        EXPECT_EQ(text.null(), c.expectNull) << c.name;
        EXPECT_EQ(text.str(), c.expected) << c.name;
    }
    EXPECT_TRUE(TextBlock(ReadTextFile((dir.str() + "/missing.txt").c_str())).null());
    EXPECT_TRUE(TextBlock(ReadTextFile(dir.str().c_str())).null()); // a folder
    EXPECT_TRUE(TextBlock(ReadTextFile(nullptr)).null());
    // Found under another spelling and with '\' separators.
    EXPECT_EQ(TextBlock(ReadTextFile((dir.str() + "\\PLAIN").c_str())).str(), "<root>\xD0\x9F</root>");
}

TEST(SystemUtilsTest, SnippetsAndMarkers) {
    const StringA sTemplate("<SNIPPET_A>alpha</SNIPPET> <SNIPPET_B>beta <!--X--></SNIPPET>");
    EXPECT_EQ(GetSnippet("<SNIPPET_A>", sTemplate), StringA("alpha"));
    EXPECT_EQ(GetSnippet("<SNIPPET_B>", sTemplate), StringA("beta <!--X-->"));
    EXPECT_EQ(GetSnippet("<SNIPPET_C>", sTemplate), StringA());
    EXPECT_EQ(GetSnippet("<open>", StringA("<open>no end")), StringA());

    StringA sPage("<p><!--X--></p>");
    EXPECT_TRUE(InsertAtMarker(sPage, "<!--X-->", "row"));
    EXPECT_EQ(sPage, StringA("<p>row<!--X--></p>"));
    // A missing marker still returns true and leaves the page as it was, so the return value does
    // not tell whether the row went in.
    EXPECT_TRUE(InsertAtMarker(sPage, "<!--Y-->", "row"));
    EXPECT_EQ(sPage, StringA("<p>row<!--X--></p>"));
}

TEST(SystemUtilsTest, Utf8ToAnsiAndFileTimes) {
    EXPECT_EQ(Utf8ToAnsi("\xD0\x9F\xD1\x80\xD0\xB8 ok"), StringA("\xCF\xF0\xE8 ok"));
    EXPECT_EQ(Utf8ToAnsi(""), StringA());

    testsupport::TempDir dir;
    const auto path = dir.write("t.txt", "x");
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const FILETIME ft = GetFileWriteTime(path.c_str());
    // FILETIME counts 100-nanosecond units from 1601. The years from 1601 to 1970 make 11644473600
    // seconds, and one second is 10000000 units.
    EXPECT_EQ(ft.ToUInt64(), (1000000000ULL + 11644473600ULL) * 10000000ULL);
    EXPECT_EQ(GetFileWriteTime((dir.str() + "/none").c_str()), FILETIME{});
}

TEST(SystemUtilsTest, ProcessorCountIsAtLeastOne) {
    DetectProcessorCount();
    EXPECT_GE(GetProcessorCount(), 1);
}

} // namespace
