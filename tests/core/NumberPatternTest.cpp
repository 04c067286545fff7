/*
 * Exercises the pair of functions that vet a printf-style pattern for one int and fill it in.
 * Accepted patterns go through the check and then the formatter, and the text is compared. Refused
 * and null patterns must return false, and their log output is read back through a LogCapture.
 */
#include "core/NumberPattern.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(NumberPatternTest, AcceptedPatternsFormat)
{
    struct Case {
        const char* pszPattern;
        int n;
        const char* pszExpected;
    };
    // The width is a minimum that also counts the sign: 123 under %02d keeps its three digits, and
    // -42 under %05d gives -0042. The smallest int is written as a subtraction because 2147483648
    // does not fit an int literal.
    const std::vector<Case> cases = {
        {"SEA/NORMALMAPS/Default/%02d.dds", 7, "SEA/NORMALMAPS/Default/07.dds"},
        {"SEA/NORMALMAPS/Default/%02d.dds", 123, "SEA/NORMALMAPS/Default/123.dds"},
        {"frame%d", 0, "frame0"},
        {"frame%d", 42, "frame42"},
        {"%05d", 42, "00042"},
        {"%05d", -42, "-0042"},
        {"%d", -2147483647 - 1, "-2147483648"},
        {"100%% %d", 3, "100% 3"},
        {"%d%%", 9, "9%"},
        {"2/Sea_HeightMap.%02d.dds", 15, "2/Sea_HeightMap.15.dds"},
    };
    for (const Case& c : cases) {
        StringA s;
        EXPECT_TRUE(CheckNumberPattern(c.pszPattern, "test pattern")) << c.pszPattern;
        EXPECT_TRUE(FormatNumberPattern(c.pszPattern, c.n, s)) << c.pszPattern;
        EXPECT_STREQ(s.c_str(), c.pszExpected) << c.pszPattern;
    }
}

TEST(NumberPatternTest, RefusedPatternsAreLoggedAndFormatNothing)
{
    const std::vector<const char*> refused = {
        "%s", "%n", "%d%d", "%x", "%", "frame%", "plain.dds", "", "%0d", "%2d", "%-3d", "%ld", "%099d", "%d %s",
    };
    for (const char* pszPattern : refused) {
        testsupport::LogCapture log;
        // Starts with text in it, so the empty string expected below shows that a refused format
        // clears its output.
        StringA s("old");
        EXPECT_FALSE(CheckNumberPattern(pszPattern, "bump sequence")) << pszPattern;
        EXPECT_FALSE(FormatNumberPattern(pszPattern, 1, s, "bump sequence")) << pszPattern;
        EXPECT_STREQ(s.c_str(), "") << pszPattern;
        // The two refused calls leave two lines between them. ASSERT stops the test here, before
        // Lines()[0] could index an empty list.
        ASSERT_EQ(log.Lines().size(), 2u) << pszPattern;
        EXPECT_NE(log.Lines()[0].find("Refused bump sequence '"), std::string::npos) << log.Lines()[0];
    }
}

TEST(NumberPatternTest, NullPatternIsRefused)
{
    testsupport::LogCapture log;
    StringA s;
    EXPECT_FALSE(FormatNumberPattern(nullptr, 1, s));
    EXPECT_TRUE(log.Contains("Refused pattern ''"));
}
