#include "HtmlTestSupport.h"

#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using htmltest::ExpectRect;
using htmltest::FindById;
using htmltest::Monospace;
using htmltest::Rect;

namespace {

struct Expected {
    std::string id;
    Rect rect;
};

// Only the ids listed in rects are compared; minHeight is the document's minimum height after the
// same layout.
struct LayoutCase {
    const char* name;
    const char* page;
    int width;
    std::vector<Expected> rects;
    int minHeight;
};

void RunCases(const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.width));
        html::HtmlDocument doc(Monospace());
        // A failed load returns from this helper, so the remaining cases of the table are skipped.
        ASSERT_TRUE(doc.LoadFromMemory(c.page, "base/"));
        // The view height of 500 is what percentage heights resolve against: a body of 50% gets
        // 250, and a div of 10% inside it gets 25.
        doc.Measure(c.width, 500);
        for (const Expected& e : c.rects)
            ExpectRect(doc, e.id, e.rect);
        EXPECT_EQ(doc.DocumentMinHeight(), c.minHeight);
    }
}

// At width 200, b starts at 20 + 5 = 25 and is 2 + 10 + 2 = 14 high, so it ends at 39; its child
// lies inside the padding, from 10 + 3 = 13 to 187. After the bottom margin d starts at 44 and
// min-height takes it to 74. The auto margins of e share 200 - 40, which puts it at 80; at width
// 100 they put it at 30.
const char* const kBlockPage =
    "<html><body id=body>"
    "<div id=a style='height:20px'></div>"
    "<div id=b style='margin:5px 10px; padding:2px 3px'><div id=c style='height:10px'></div></div>"
    "<div id=d style='width:50%; min-height:30px'></div>"
    "<div id=e style='width:40px; margin-left:auto; margin-right:auto; height:4px'></div>"
    "</body></html>";

// "aaa bbb " takes 80 pixels, so at width 200 the span runs from 80 to 150. At 75 the lines are
// "aaa bbb", "ccc ddd" and "eee", 36 pixels in all. At 25 the five words take five lines, and the
// span's rectangle covers the third and fourth, 24 to 48.
const char* const kInlinePage = "<html><body><p id=p>aaa bbb <span id=s>ccc ddd</span> eee</p></body></html>";

} // namespace

TEST(HtmlLayout, BlocksStackWithMarginsPaddingAndWidths) {
    // In the explicit-height case b starts at 5, because the fixed height of a counts and not its
    // taller child. It ends at 5 + 15 + 2 = 22, since padding is added to min-height. The
    // overflowing child reaches 30, and the document's minimum height includes it.
    RunCases({
        {"blocks", kBlockPage, 200,
         {{"a", {0, 0, 200, 20}}, {"b", {10, 25, 190, 39}}, {"c", {13, 27, 187, 37}}, {"d", {0, 44, 100, 74}},
          {"e", {80, 74, 120, 78}}, {"body", {0, 0, 200, 78}}},
         78},
        {"blocks", kBlockPage, 100,
         {{"a", {0, 0, 100, 20}}, {"b", {10, 25, 90, 39}}, {"c", {13, 27, 87, 37}}, {"d", {0, 44, 50, 74}},
          {"e", {30, 74, 70, 78}}, {"body", {0, 0, 100, 78}}},
         78},
        {"explicit height wins over content, min-height over both",
         "<html><body><div id=a style='height:5px'><div id=in style='height:30px'></div></div>"
         "<div id=b style='height:5px; min-height:15px; padding:1px'></div></body></html>",
         50, {{"a", {0, 0, 50, 5}}, {"in", {0, 0, 50, 30}}, {"b", {0, 5, 50, 22}}}, 30},
        {"percentage heights need a definite parent",
         "<html style='height:100%'><body id=body style='height:50%'><div id=d style='height:10%'></div>"
         "</body></html>",
         80, {{"body", {0, 0, 80, 250}}, {"d", {0, 0, 80, 25}}}, 500},
        {"an inline element holding a block flows as a block",
         "<html><body><span id=s><div style='height:7px'></div></span></body></html>", 60,
         {{"s", {0, 0, 60, 7}}}, 7},
    });
}

TEST(HtmlLayout, TextWrapsAtSpacesAndAligns) {
    // An element's rectangle includes its padding but not its margins: after "aa" (20) and a
    // margin of 3 the span runs from 23 to 23 + 5 + 20 + 5 = 53, and the next one starts at 56. A
    // br that ends a paragraph adds no empty line, so "aa", br, "bb", br is two lines, and two brs
    // alone are also two. Glued text runs past the edge, to 80 in a width of 50, because it has no
    // space to break at.
    RunCases({
        {"inline", kInlinePage, 200, {{"p", {0, 0, 200, 12}}, {"s", {80, 0, 150, 12}}}, 12},
        {"inline", kInlinePage, 75, {{"p", {0, 0, 75, 36}}, {"s", {0, 12, 70, 24}}}, 36},
        // Every word is wider than the line: each stands on a line of its own.
        {"inline", kInlinePage, 25, {{"p", {0, 0, 25, 60}}, {"s", {0, 24, 30, 48}}}, 60},
        {"right", "<html><body><p style='text-align:right'><span id=r>aaa</span></p></body></html>", 100,
         {{"r", {70, 0, 100, 12}}}, 12},
        {"center is inherited", "<html><body style='text-align:center'><p><span id=r>aaa</span></p></body></html>",
         100, {{"r", {35, 0, 65, 12}}}, 12},
        {"white space collapses", "<html><body><p><span id=s>  aa \n\t  bb  </span></p></body></html>", 100,
         {{"s", {0, 0, 50, 12}}}, 12},
        {"inline padding and margins take room on the line",
         "<html><body><p>aa<span id=s style='padding:0 5px; margin:0 3px'>bb</span><span id=t>cc</span></p>"
         "</body></html>",
         200, {{"s", {23, 0, 53, 12}}, {"t", {56, 0, 76, 12}}}, 12},
        {"br ends lines", "<html><body><p id=p>aa<br>bb<br></p><p id=q><br><br></p></body></html>", 100,
         {{"p", {0, 0, 100, 24}}, {"q", {0, 24, 100, 48}}}, 48},
        {"an inline element given a width is placed whole",
         "<html><body><p id=p>aa <span id=s style='width:30px'>x</span></p></body></html>", 200,
         {{"s", {30, 0, 60, 12}}, {"p", {0, 0, 200, 12}}}, 12},
        {"glued text does not break between elements",
         "<html><body><p id=p>aaaa<b id=b>bbbb</b></p></body></html>", 50,
         {{"p", {0, 0, 50, 12}}, {"b", {40, 0, 80, 12}}}, 12},
    });
}

TEST(HtmlLayout, DisplayNoneTakesNoRoom) {
    // Hidden elements and their descendants answer with an all-zero rectangle, as does the title
    // in the head. In the inline case the spaces on both sides of the hidden span collapse into
    // one, leaving "aaa ccc": 7 characters, 70 pixels.
    RunCases({
        {"block",
         "<html><head><title id=t>x</title></head><body><div id=a style='height:10px'></div>"
         "<div id=h style='display:none; height:50px'><div id=hc style='height:5px'></div></div>"
         "<div id=b style='height:10px'></div></body></html>",
         100,
         {{"a", {0, 0, 100, 10}}, {"h", {0, 0, 0, 0}}, {"hc", {0, 0, 0, 0}}, {"b", {0, 10, 100, 20}},
          {"t", {0, 0, 0, 0}}},
         20},
        {"inline", "<html><body><p><span id=w>aaa <span style='display:none'>bbb</span> ccc</span></p></body></html>",
         200, {{"w", {0, 0, 70, 12}}}, 12},
    });
}

TEST(HtmlLayout, ImagesTakeTheirSizeFromAttributesStyleOrThePicture) {
    struct Case {
        const char* name;
        const char* img;
        int width, height;
    };
    const Case cases[] = {
        {"attributes", "<img id=i width=20 height=10>", 20, 10},
        {"picture", "<img id=i src='pic.png'>", 64, 32},
        {"width keeps the proportions", "<img id=i src='pic.png' width=32>", 32, 16},
        {"height keeps the proportions", "<img id=i src='pic.png' height=8>", 16, 8},
        {"style outranks attributes", "<img id=i width=20 height=10 style='width:8px'>", 8, 10},
        {"unknown picture", "<img id=i src='none.png'>", 0, 0},
        {"percentage of the containing width", "<img id=i src='pic.png' width='50%'>", 100, 50},
        {"min-width", "<img id=i width=20 height=10 style='min-width:100px'>", 100, 10},
        {"padding around the picture", "<img id=i width=20 height=10 style='padding:1px 2px'>", 24, 12},
    };
    // One given dimension scales the other from the 64 x 32 picture: width 32 gives 32 * 32 / 64 =
    // 16. The 50% is of the 200 pixel line, so 100 x 50. With both dimensions given, min-width
    // changes only the width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the document because the document's callback refers to it.
        std::map<std::string, int> asked;
        html::HtmlDocument doc(Monospace(), [&](std::string_view src, int& w, int& h) {
            ++asked[std::string(src)];
            if (src != "pic.png")
                return false;
            w = 64;
            h = 32;
            return true;
        });
        ASSERT_TRUE(doc.LoadFromMemory(std::string("<html><body><p>") + c.img + "</p></body></html>", ""));
        doc.Measure(200, 100);
        // A second layout of the same page, so that the count of 1 below shows the picture's size
        // was remembered.
        doc.Update(doc.Root());
        ExpectRect(doc, "i", {0, 0, c.width, c.height});
        // A line holding only a picture is as high as the picture, even when that is less than the
        // 12 pixels of a text line.
        EXPECT_EQ(doc.DocumentMinHeight(), c.height);
        for (const auto& [src, count] : asked)
            EXPECT_EQ(count, 1) << src;  // once per page, not once per layout
    }
}

TEST(HtmlLayout, ImagesShareTheLineWithText) {
    const char* page = "<html><body><p id=p>aa <img id=i width=10 height=30> bb</p></body></html>";
    // At width 35 the picture would end at 30 + 10 = 40, so it opens a second line at 12 and makes
    // it 30 high. Then " bb" would also end at 40, so it goes to a third line, from 42 to 54.
    RunCases({
        {"wide", page, 200, {{"i", {30, 0, 40, 30}}, {"p", {0, 0, 200, 30}}}, 30},
        // The picture moves to the second line, the third word to the third.
        {"narrow", page, 35, {{"i", {0, 12, 10, 42}}, {"p", {0, 0, 35, 54}}}, 54},
    });
}

// The line breaks must be those the font itself makes of the same text, so a
// label sized to an element shows the text the element was laid out for.
TEST(HtmlLayout, WrappedHeightsMatchTheFontsOwnLines) {
    // Proportional: narrow i and l, wide m and w, Cyrillic letters 9 pixels.
    const html::TextMetrics metrics{[](std::string_view s) {
                                        int w = 0;
                                        for (size_t i = 0; i < s.size(); ++i) {
                                            // Plain char may be signed, which would make the
                                            // comparison with 0xC0 fail. Bytes from 0x80 to 0xBF
                                            // add nothing, so a Cyrillic letter measures 9 both as
                                            // one Windows-1251 byte and as a two-byte UTF-8
                                            // sequence.
                                            const unsigned char c = static_cast<unsigned char>(s[i]);
                                            if (c == 'i' || c == 'l')
                                                w += 3;
                                            else if (c == 'm' || c == 'w')
                                                w += 11;
                                            else if (c >= 0xC0)
                                                w += 9;
                                            else if (c < 0x80)
                                                w += 6;
                                        }
                                        return w;
                                    },
                                    14};
    const std::string text =
        "will mime swim in limbo while mummies wail; \xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0 "
        "a pillowy meadow of willows, ill-timed minimal whims and milky mellow moments";
    // The font's own wrap: whole candidate lines measured, words never split.
    auto fontLines = [&](int width) {
        // The page is loaded in Windows-1251, while this reference wrap measures UTF-8.
        const std::string utf8 = os::TextCodec::Cp1251ToUtf8(text);
        int lines = 0;
        std::string line;
        size_t start = 0;
        while (start < utf8.size()) {
            size_t end = utf8.find(' ', start);
            if (end == std::string::npos)
                end = utf8.size();
            const std::string word = utf8.substr(start, end - start);
            start = end + 1;
            // A word on an empty line is accepted whatever its width, so an overlong word gets its
            // own line and no empty line is counted. A line exactly as wide as the limit still
            // fits.
            if (!line.empty() && metrics.width(line + " " + word) > width) {
                ++lines;
                line = word;
            } else {
                line = line.empty() ? word : line + " " + word;
            }
        }
        // The line still being filled at the end has not been counted yet.
        return lines + (line.empty() ? 0 : 1);
    };
    // At 2000 the whole text fits on one line; the narrower widths make it wrap.
    for (int width : {60, 97, 150, 233, 400, 2000}) {
        SCOPED_TRACE(width);
        html::HtmlDocument doc(metrics);
        ASSERT_TRUE(doc.LoadFromMemory("<html><body><p id=p>" + text + "</p></body></html>", ""));
        doc.Measure(width, 10);
        const html::ElementRect r = doc.Location(FindById(doc, "p"));
        // The paragraph has no height of its own, so its height is the number of lines times the
        // 14 pixel line height in metrics.
        EXPECT_EQ(r.bottom - r.top, 14 * fontLines(width));
    }
}
