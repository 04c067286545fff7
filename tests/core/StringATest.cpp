/*
 * Checks a byte string class that keeps short text inside the object and longer text in a heap
 * block, along with its free helpers for paths, times and formatting. Many tests run a table of
 * inputs and expected results, while appends and replacements are also compared with a std::string
 * model. Capacities are checked as exact numbers, because assignment, growth and insertion each
 * size the block by their own rule. Helpers at the top convert to std::string and check the
 * invariants that must hold after any operation. Other tests pass a string its own buffer, or
 * format under a small stack or a foreign locale.
 */
#include "core/StringA.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <map>
#include <random>
#include <string>

namespace {

// Copies by the stored length, not up to the terminator, so a wrong length shows up in a
// comparison.
std::string Str(const StringA& s)
{
    return std::string(s.c_str(), s.GetLength());
}

// Checks the invariants every operation must keep.
void ExpectSound(const StringA& s)
{
    // Capacity includes the terminator and so must exceed the length: the inline 20 hold at most
    // 19 characters.
    EXPECT_GT(s.GetCapacity(), s.GetLength());
    EXPECT_EQ(s.c_str()[s.GetLength()], '\0');
    EXPECT_GE(s.GetCapacity(), StringA::kInlineCapacity);
}

// Straightforward model of the replacement rules: rebuild, then search again
// behind the inserted text.
std::pair<std::string, int> ModelReplace(std::string text, const std::string& pat, const std::string& rep)
{
    int count = 0;
    size_t i = text.find(pat);
    while (i != std::string::npos) {
        text = text.substr(0, i) + rep + text.substr(i + pat.size());
        ++count;
        const size_t from = i + rep.size();
        i = from + pat.size() > text.size() ? std::string::npos : text.find(pat, from);
    }
    return {text, count};
}

} // namespace

TEST(StringATest, DefaultIsEmptyInline)
{
    const StringA s;
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), 20u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_TRUE(s.IsEmpty());
    // A null pointer is accepted and read as the empty text.
    EXPECT_EQ(StringA(nullptr), "");
}

TEST(StringATest, ExactStorageOnAssignment)
{
    struct Case {
        size_t length;
        uint32_t capacity;
    };
    // Assigning or constructing takes exactly length + 1, but not less than the inline 20: 19
    // characters still fit inline, and 20 need a block of 21.
    const std::vector<Case> cases = {{0, 20}, {19, 20}, {20, 21}, {21, 22}, {100, 101}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'q');
        StringA assigned;
        assigned = text.c_str();
        const StringA constructed(text.c_str());
        const StringA copied(constructed);
        const StringA counted(text.c_str(), static_cast<uint32_t>(c.length));
        for (const StringA* s : std::initializer_list<const StringA*>{&assigned, &constructed, &copied, &counted}) {
            EXPECT_EQ(s->GetCapacity(), c.capacity) << c.length;
            EXPECT_EQ(Str(*s), text);
            ExpectSound(*s);
        }
    }
}

TEST(StringATest, HeapBlockIsKeptWhenShorter)
{
    StringA s(std::string(40, 'x').c_str());
    ASSERT_EQ(s.GetCapacity(), 41u);
    // A shorter text reuses the block of 41 instead of moving back inline, so capacity alone does
    // not tell how long the text is.
    s = "short";
    EXPECT_EQ(s.GetCapacity(), 41u);
    EXPECT_EQ(s, "short");
    s.SetLength(2, false);
    EXPECT_EQ(s.GetCapacity(), 41u);
    s = std::string(40, 'y').c_str();   // still fits: no new block
    EXPECT_EQ(s.GetCapacity(), 41u);
    // One character more than the block can hold forces a new one, again of exact size: 41 + 1 =
    // 42.
    s = std::string(41, 'z').c_str();
    EXPECT_EQ(s.GetCapacity(), 42u);

    StringA padded((std::string(30, 'a') + "  \t").c_str());
    padded.TrimRight(" \t");
    EXPECT_EQ(padded.GetLength(), 30u);
    // The 30 + 3 characters took a block of 34, and trimming changes only the length.
    EXPECT_EQ(padded.GetCapacity(), 34u);
    ExpectSound(padded);
}

// Growing while keeping the contents adds slack, unlike assignment. For 20 characters, 21 * 1.3 =
// 27.3 gives 27. For 99 the result is 129 and not 130, because the single-precision 1.3 lies
// slightly below 1.3; computing in double could change such values.
TEST(StringATest, GrowingStorageKeepsContents)
{
    struct Case {
        uint32_t length;
        uint32_t capacity;
    };
    // (n + 1) times the single-precision 1.3, truncated.
    const std::vector<Case> cases = {{20, 27}, {26, 35}, {34, 45}, {44, 58}, {99, 129}, {199, 259}, {999, 1299}};
    for (const Case& c : cases) {
        StringA s("0123456789");
        s.SetLength(c.length, true);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.length;
        EXPECT_EQ(std::string(s.c_str(), 10), "0123456789");
        ExpectSound(s);
    }

    // A heap string of capacity at most 99 grown to 99 holds 128 characters.
    StringA heap(std::string(50, 'h').c_str());
    heap.SetLength(99, true);
    ASSERT_EQ(heap.GetCapacity(), 129u);
    // 128 characters and the terminator fill the 129 exactly, so no new block is needed.
    heap.SetLength(128, true);
    EXPECT_EQ(heap.GetCapacity(), 129u);
    EXPECT_EQ(std::string(heap.c_str(), 50), std::string(50, 'h'));

    StringA nineteen(std::string(19, 'a').c_str());
    // The append needs room for 20 characters, one more than fits inline, and takes the growth
    // rule's 27 where an assignment would take 21.
    nineteen += "b";
    EXPECT_EQ(nineteen.GetCapacity(), 27u);
    EXPECT_EQ(Str(nineteen), std::string(19, 'a') + "b");

    const StringA concat = ConcatChar(StringA(std::string(19, 'c').c_str()), 'd');
    EXPECT_EQ(concat.GetCapacity(), 27u);
    EXPECT_EQ(Str(concat), std::string(19, 'c') + "d");
}

TEST(StringATest, RepeatedAppendsMatchModel)
{
    StringA s;
    std::string model;
    uint32_t capacity = s.GetCapacity();
    // Pieces of 0 to 6 characters go in turn through the three ways to append. When the piece is
    // empty, as at i = 14, the single-character form appends 'x', and the model below does the
    // same.
    for (int i = 0; i < 300; ++i) {
        const std::string piece(static_cast<size_t>(i % 7), static_cast<char>('a' + i % 26));
        if (i % 3 == 0)
            s += StringA(piece.c_str());
        else if (i % 3 == 1)
            s.Append(piece.c_str());
        else
            s += piece.empty() ? 'x' : piece[0];
        model += (i % 3 == 2) ? std::string(1, piece.empty() ? 'x' : piece[0]) : piece;
        ASSERT_GE(s.GetCapacity(), capacity);   // never gives memory back
        capacity = s.GetCapacity();
        ExpectSound(s);
    }
    EXPECT_EQ(Str(s), model);
}

TEST(StringATest, AppendsItself)
{
    // Inline to heap, heap to a larger heap, and an append that fits.
    const std::vector<std::string> texts = {"abc", std::string(15, 'i'), std::string(30, 'h'), std::string(200, 'z')};
    for (const std::string& text : texts) {
        StringA s(text.c_str());
        // Source and target are the same buffer, so its length must be read before it changes, and
        // a replaced block must stay alive until it has been copied.
        s += s;
        EXPECT_EQ(Str(s), text + text);
        ExpectSound(s);

        StringA part(text.c_str());
        // The argument points into the string's own buffer, one character in, so comparing it with
        // the buffer's start would not be enough to notice the overlap.
        part.Append(part.c_str() + 1);
        EXPECT_EQ(Str(part), text + text.substr(1));

        StringA counted(text.c_str());
        counted.Append(counted.c_str(), 2);
        EXPECT_EQ(Str(counted), text + text.substr(0, 2));
    }

    // Exactly at the edge of the block: the old block must be read before it goes.
    StringA edge(std::string(20, 'e').c_str());
    ASSERT_EQ(edge.GetCapacity(), 21u);
    edge.Append(edge.c_str() + 10);
    EXPECT_EQ(Str(edge), std::string(30, 'e'));

    StringA self("xyz");
    self = self;
    EXPECT_EQ(self, "xyz");
    // The source lies inside the target and overlaps it: the text moves down by one, from "xyz" to
    // "yz".
    self = self.c_str() + 1;
    EXPECT_EQ(self, "yz");
    // Opening the gap moves the tail over the very text being inserted, yet the result must be
    // built from the old "yz": "y" + "yz" + "z".
    self.Insert(1, self.c_str());
    EXPECT_EQ(self, "yyzz");

    StringA formatted(std::string(600, 'f').c_str());
    // The argument is the string's own buffer, so the result must be complete before the old text
    // is overwritten or freed.
    formatted.Format("<%s>", formatted.c_str());
    EXPECT_EQ(Str(formatted), "<" + std::string(600, 'f') + ">");
}

TEST(StringATest, SubstrLeftRight)
{
    // op picks Substr, Left or Right; the last two use only a. A count beyond the length is not
    // treated alike: Left(10) of "abc" gives the whole text, but Right(5) gives an empty one.
    struct Case {
        const char* text;
        char op;
        uint32_t a;
        uint32_t b;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"abcdef", 'S', 3, StringA::npos, "def"},
        {"abcdef", 'S', 1, 2, "bc"},
        {"abc", 'S', 10, 2, ""},
        {"abc", 'S', 0, 0, ""},
        {"abc", 'S', 2, 100, "c"},
        {"abc", 'L', 10, 0, "abc"},
        {"abc", 'L', 0, 0, ""},
        {"abc", 'L', 2, 0, "ab"},
        {"abc", 'R', 2, 0, "bc"},
        {"abc", 'R', 3, 0, "abc"},
        {"abc", 'R', 5, 0, ""},
        {"abc", 'R', 0, 0, ""},
    };
    for (const Case& c : cases) {
        const StringA s(c.text);
        const StringA r = c.op == 'S' ? s.Substr(c.a, c.b) : c.op == 'L' ? s.Left(c.a) : s.Right(c.a);
        EXPECT_EQ(r, c.expected) << c.text << ' ' << c.op << c.a;
        EXPECT_EQ(r.GetCapacity(), 20u);
    }
    const StringA longText(std::string(50, 'l').c_str());
    // The result is sized by its own length and not by the source's block of 51: 25 characters
    // take 26, and 19 fit inline.
    EXPECT_EQ(longText.Substr(5, 25).GetCapacity(), 26u);
    EXPECT_EQ(longText.Left(19).GetCapacity(), 20u);
}

TEST(StringATest, Find)
{
    struct Case {
        const char* text;
        const char* needle;   // one character when single is set
        bool single;
        int start;
        int expected;
    };
    // A negative start counts as 0, and a start past the end finds nothing. An empty needle
    // matches at the start position, 1 in "abc", but yields -1 in an empty text.
    const std::vector<Case> cases = {
        {"axbx", "x", true, -5, 1},
        {"axbx", "x", true, 2, 3},
        {"axbx", "x", true, 100, -1},
        {"abc", "z", true, 0, -1},
        {"abc", "b", false, 2, -1},
        {"abc", "b", false, 1, 1},
        {"abc", "", false, 1, 1},
        {"", "", false, 0, -1},
        {"abcabc", "bc", false, 2, 4},
        {"abcabc", "bc", false, -3, 1},
        {"abc", "abcd", false, 0, -1},
        {"abc", "abc", false, 0, 0},
        {"abc", "abc", false, 1, -1},
        {"aaa", "aa", false, 1, 1},
    };
    for (const Case& c : cases) {
        const StringA s(c.text);
        const int found = c.single ? s.Find(c.needle[0], c.start) : s.Find(StringA(c.needle), c.start);
        EXPECT_EQ(found, c.expected) << '"' << c.text << "\" / \"" << c.needle << "\" from " << c.start;
    }

    const StringA s("a;b,c");
    EXPECT_EQ(s.FindOneOf(",;", 0), 1);
    EXPECT_EQ(s.FindOneOf(",;", 2), 3);
    EXPECT_EQ(s.FindOneOf(",;", -9), 1);
    EXPECT_EQ(s.FindOneOf(",;", 4), -1);
    // Start 5 equals the length, so there is nothing left to look at and the result is -1.
    EXPECT_EQ(s.FindOneOf(",;", 5), -1);
    EXPECT_EQ(s.FindOneOf("", 0), -1);
}

TEST(StringATest, Replace)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        int count;
        const char* expected;
    };
    // Inserted text is not searched again, so "a" to "aa" in "aa" ends after 2 replacements with
    // "aaaa". An empty pattern matches nothing and returns 0.
    const std::vector<Case> cases = {
        {"aaaa", "aa", "a", 2, "aa"},
        {"aa", "a", "aa", 2, "aaaa"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"abc", "", "", 0, "abc"},
        {"a.b.c", ".", "", 2, "abc"},
        {"a.b.c", ".", "::", 2, "a::b::c"},
        {"", "a", "b", 0, ""},
        {"xyz", "xyz", "", 1, ""},
        {"path\\to\\file", "\\", "/", 2, "path/to/file"},
    };
    for (const Case& c : cases) {
        StringA s(c.text);
        EXPECT_EQ(s.Replace(StringA(c.pattern), StringA(c.replacement)), c.count) << c.text;
        EXPECT_EQ(s, c.expected) << c.text;
        ExpectSound(s);
    }

    // Inline, heap in place and heap reallocated, shrinking and growing.
    std::mt19937 rng(7);
    // With only two letters in use, inserted text often forms a new match with what follows.
    // Replacing "ab" by "aa" in "abb" gives "aab" with count 1: the new "ab" begins inside the
    // inserted text and must be left alone.
    const std::vector<std::string> patterns = {"a", "ab", "ba", "aab"};
    const std::vector<std::string> replacements = {"", "b", "aa", "abab", std::string(25, 'b')};
    for (int round = 0; round < 200; ++round) {
        std::string text(rng() % 60, 'a');
        for (char& ch : text)
            ch = (rng() % 2) ? 'a' : 'b';
        const std::string& pat = patterns[rng() % patterns.size()];
        const std::string& rep = replacements[rng() % replacements.size()];
        StringA s(text.c_str());
        const auto [expected, count] = ModelReplace(text, pat, rep);
        ASSERT_EQ(s.Replace(StringA(pat.c_str()), StringA(rep.c_str())), count) << text << ' ' << pat << ' ' << rep;
        ASSERT_EQ(Str(s), expected) << text << ' ' << pat << ' ' << rep;
        ExpectSound(s);
    }

    StringA self("abab");
    // The pattern, and below it the replacement, is the string being edited, so its old text must
    // stay readable until the work is done.
    EXPECT_EQ(self.Replace(self, StringA("x")), 1);
    EXPECT_EQ(self, "x");
    StringA dup("ab");
    EXPECT_EQ(dup.Replace(StringA("a"), dup), 1);
    EXPECT_EQ(dup, "abb");

    StringA chars("a-b-c");
    EXPECT_EQ(chars.ReplaceChar('-', '+'), 2);
    EXPECT_EQ(chars, "a+b+c");
    EXPECT_EQ(chars.ReplaceChar('z', 'y'), 0);
}

// The position moves behind the delimiter that ended the token: "a" ends at index 1 and leaves pos
// at 2. Two delimiters in a row give an empty token, so an empty result does not mean the end;
// only a position equal to the length does.
TEST(StringATest, Tokenize)
{
    const StringA s("a;;b");
    int pos = 0;
    EXPECT_EQ(s.Tokenize(";", pos), "a");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(s.Tokenize(";", pos), "");
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(s.Tokenize(";", pos), "b");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(s.Tokenize(";", pos), "");
    EXPECT_EQ(pos, 4);

    int negative = -1;
    // A negative position yields an empty token and is not changed, so a loop that waits for the
    // position to move would not finish.
    EXPECT_EQ(s.Tokenize(";", negative), "");
    EXPECT_EQ(negative, -1);

    const StringA words("one two,three");
    std::vector<std::string> tokens;
    // The loop tests the position and not the token; the last token leaves it at the length, 13,
    // which ends the loop.
    for (int p = 0; p < static_cast<int>(words.GetLength());)
        tokens.push_back(Str(words.Tokenize(" ,", p)));
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(StringATest, Trim)
{
    struct Case {
        const char* text;
        const char* trimmed;
        const char* left;
    };
    // Without an argument, spaces, tabs and newlines are removed but carriage returns are not. In
    // the first row the '\n' goes and trimming stops at the '\r'.
    const std::vector<Case> cases = {
        {" \tx\r\n", "x\r", "x\r\n"},
        {"", "", ""},
        {" \t\n", "", ""},
        {"x", "x", "x"},
        {"\n a b \t", "a b", "a b \t"},
    };
    for (const Case& c : cases) {
        StringA both(c.text);
        EXPECT_EQ(both.Trim(), c.trimmed) << c.text;
        StringA left(c.text);
        EXPECT_EQ(left.TrimLeft(), c.left) << c.text;
        ExpectSound(both);
        ExpectSound(left);
    }
    StringA zeros("1.500");
    EXPECT_EQ(zeros.TrimRight("0"), "1.5");
    // The argument is a set of characters, not a suffix: from "1.5" the '5' goes first, then the
    // '.', leaving "1".
    EXPECT_EQ(zeros.TrimRight(".5"), "1");

    StringA heap((std::string(3, ' ') + std::string(30, 'k')).c_str());
    heap.TrimLeft();
    EXPECT_EQ(Str(heap), std::string(30, 'k'));
    // The 33 characters took 34, and removing the leading spaces shifts the text within the same
    // block.
    EXPECT_EQ(heap.GetCapacity(), 34u);
}

TEST(StringATest, InsertAndConcatenate)
{
    struct Case {
        const char* text;
        uint32_t position;
        const char* insert;
        const char* expected;
    };
    // A position equal to the length appends; one past it leaves the string unchanged.
    const std::vector<Case> cases = {
        {"abc", 3, "x", "abcx"}, {"abc", 4, "x", "abc"}, {"abc", 0, "x", "xabc"},
        {"abc", 1, "xy", "axybc"}, {"abc", 1, "", "abc"}, {"", 0, "q", "q"},
    };
    for (const Case& c : cases) {
        StringA s(c.text);
        EXPECT_EQ(s.Insert(c.position, c.insert), c.expected);
    }
    StringA grown(std::string(18, 'g').c_str());
    grown.Insert(9, "XYZ");
    EXPECT_EQ(Str(grown), std::string(9, 'g') + "XYZ" + std::string(9, 'g'));
    // 18 + 3 characters and the terminator make 22. The growth rule would have given 28, so Insert
    // adds no slack.
    EXPECT_EQ(grown.GetCapacity(), 22u);   // exact

    const StringA a("ab"), b("cd");
    EXPECT_EQ(a + b, "abcd");
    EXPECT_EQ(a + "x", "abx");
    EXPECT_EQ("x" + a, "xab");
    const StringA longer = StringA(std::string(15, 'm').c_str()) + std::string(10, 'n').c_str();
    // Joining two texts also sizes exactly, 15 + 10 + 1 = 26, whereas ConcatChar above leaves
    // slack.
    EXPECT_EQ(longer.GetCapacity(), 26u);
    EXPECT_EQ(Str(longer), std::string(15, 'm') + std::string(10, 'n'));
}

TEST(StringATest, Compare)
{
    EXPECT_TRUE(StringA("a.xml").EndsWith(".xml"));
    // The suffix is longer than the text, so the lengths must be compared before stepping back
    // from the end.
    EXPECT_FALSE(StringA("xml").EndsWith(".xml"));
    EXPECT_TRUE(StringA("").EndsWith(""));
    EXPECT_TRUE(StringA("abc").EndsWith(""));
    EXPECT_TRUE(StringA("abc").StartsWith("ab"));
    EXPECT_FALSE(StringA("a").StartsWith("ab"));
    EXPECT_TRUE(StringA::StartsWith("", ""));
    EXPECT_FALSE(StringA::StartsWith("B", "abc"));

    EXPECT_TRUE(StringA("abc") == StringA("abc"));
    EXPECT_FALSE(StringA("abc") == StringA("abd"));
    EXPECT_TRUE(StringA("abc") != "abd");
    EXPECT_TRUE("abc" == StringA("abc"));
    // A null pointer compares like an empty text: unequal to "abc", equal to a default string.
    EXPECT_FALSE(StringA("abc") == static_cast<const char*>(nullptr));
    EXPECT_TRUE(StringA() == static_cast<const char*>(nullptr));

    // Unsigned byte order: high Cyrillic bytes sort after ASCII.
    EXPECT_TRUE(StringA("abc") < StringA("abd"));
    EXPECT_TRUE(StringA("ab") < StringA("abc"));
    // As an unsigned byte 0xE0 is 224 and sorts after 'z' at 122; as a signed char it would be -32
    // and sort before it. The map below depends on the same order.
    EXPECT_TRUE(StringA("z") < StringA("\xE0"));
    EXPECT_FALSE(StringA("\xE0") < StringA("z"));
    std::map<StringA, int> byName{{"b", 2}, {"a", 1}, {"\xC0", 3}};
    EXPECT_EQ(byName.begin()->first, "a");
    EXPECT_EQ(byName.rbegin()->first, "\xC0");

    StringA mixed("Textures\\Sea.DDS");
    EXPECT_EQ(mixed.CompareNoCase("textures\\sea.dds"), 0);
    EXPECT_LT(mixed.CompareNoCase("textures\\sea.ddz"), 0);
    EXPECT_EQ(mixed.MakeLower(), "textures\\sea.dds");
    EXPECT_EQ(mixed.MakeUpper(), "TEXTURES\\SEA.DDS");
}

TEST(StringATest, PathHelpers)
{
    struct Case {
        const char* path;
        bool absolute;
        const char* noExtension;
        const char* folder;
        const char* file;
    };
    // In these rows a path counts as absolute when it has a drive colon, even after a space, while
    // a leading slash is not enough. A dot in a folder name is no extension. The folder comes back
    // with forward slashes, "a\\b\\c.dds" giving "a/b", and a path without a separator is returned
    // whole as both folder and file.
    const std::vector<Case> cases = {
        {"C:\\x", true, "C:\\x", "C:", "x"},
        {" C:x", true, " C:x", " C:x", " C:x"},
        {"\\x", false, "\\x", "", "x"},
        {"/x", false, "/x", "", "x"},
        {"", false, "", "", ""},
        {"c", false, "c", "c", "c"},
        {"dir.old\\file", false, "dir.old\\file", "dir.old", "file"},
        {"a/b.c.dds", false, "a/b.c", "a", "b.c.dds"},
        {".cfg", false, "", ".cfg", ".cfg"},
        {"a\\b\\c.dds", false, "a\\b\\c", "a/b", "c.dds"},
        {"c.dds", false, "c", "c.dds", "c.dds"},
        {"a\\b/", false, "a\\b/", "a/b", ""},
    };
    for (const Case& c : cases) {
        const StringA path(c.path);
        EXPECT_EQ(IsAbsolutePath(path), c.absolute) << c.path;
        EXPECT_EQ(RemoveFileExtension(path), c.noExtension) << c.path;
        EXPECT_EQ(ExtractFolderPath(path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(path), c.file) << c.path;
    }
}

TEST(StringATest, FormatTime)
{
    struct Case {
        float seconds;
        const char* expected;
    };
    // Fractions are cut off, not rounded: 61.9 gives "01:01". Hours appear from 3600 on, so 3725 =
    // 3600 + 2 * 60 + 5 gives "01:02:05", and they do not wrap at 24 or 100. NaN and infinity read
    // as zero.
    const std::vector<Case> cases = {
        {0.0f, "00:00"},       {59.5f, "00:59"},      {60.0f, "01:00"},        {61.9f, "01:01"},
        {3599.0f, "59:59"},    {3600.0f, "01:00:00"}, {3725.0f, "01:02:05"},  {360000.0f, "100:00:00"},
        {NAN, "00:00"},        {INFINITY, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTime(c.seconds), c.expected) << c.seconds;
    // Converting a float that an integer type cannot hold is undefined in C++, so such input needs
    // a limit first. Only the invariants are checked here, not the text.
    ExpectSound(FormatTime(1e30f));   // huge values stay defined
}

TEST(StringATest, Format)
{
    StringA s;
    s.Format("%s_%08X", "fx", 0x1Au);
    EXPECT_EQ(s, "fx_0000001A");
    EXPECT_EQ(s.GetCapacity(), 20u);
    EXPECT_EQ(FormatString("%d", 42), "42");
    EXPECT_EQ(FormatString("%.2f", 1.5), "1.50");

    // A long text (a script traceback) goes through the heap, not the stack.
    const std::string line(100, 't');
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += line + "\n";
    s.Format("%s%s", expected.c_str(), "end");
    EXPECT_EQ(Str(s), expected + "end");
    // The measured size is used exactly: 2000 * 101 + 3 characters and a terminator make 202004,
    // which is expected.size() + 4.
    EXPECT_EQ(s.GetCapacity(), expected.size() + 4);
    ExpectSound(s);

    StringA list("a:1;");
    list.AppendFormat("%s:%d;", "b", 2);
    EXPECT_EQ(list, "a:1;b:2;");

    // A wide character the "C" locale cannot convert makes the measuring fail.
    const wchar_t unconvertible[] = {0x4E00, 0};
    StringA kept("kept");
    // Measuring comes before any change to the string, so a failure leaves the old text in place.
    // FormatString has no old text and returns an empty one, and a null format is treated as a
    // failure too.
    kept.Format("%ls", unconvertible);
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(FormatString("%ls", unconvertible), "");
    kept.FormatV(nullptr, nullptr);
    EXPECT_EQ(kept, "kept");
}

// A text far larger than the thread's stack must still format.
TEST(StringATest, LongFormatOnSmallStack)
{
    struct Job {
        std::string text = std::string(4u << 20, 'L');
        StringA result;
        // pthread_create takes a plain function with one void pointer, hence the static member and
        // the cast. The job lives in the test's frame and stays valid because the thread is joined
        // before that frame ends.
        static void* Run(void* p)
        {
            Job* job = static_cast<Job*>(p);
            job->result.Format("[%s]", job->text.c_str());
            return nullptr;
        }
    } job;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // The stack is 262144 bytes and the text 4194304, 16 times as much, so any copy of the text on
    // the stack would overflow it.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256u << 10), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Job::Run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.result.GetLength(), job.text.size() + 2);
    EXPECT_EQ(Str(job.result), "[" + job.text + "]");
}

TEST(StringATest, FormatUsesCLocale)
{
    // A null name only queries the setting. The result is copied because a later setlocale call
    // may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "ru_RU.CP1251"}) {
        // setlocale returns null for a locale that is not installed, so the loop stops at the
        // first one that took effect.
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // The plain printf family would write "2,5" under this locale; the formatted text must keep
    // the point whatever the process has set.
    const StringA s = FormatString("%.1f", 2.5);
    // The locale belongs to the whole process, so it is put back at once for the tests that
    // follow.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(s, "2.5");
}
