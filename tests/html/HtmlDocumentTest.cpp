/*
 * Loads small pages from memory into an HTML document and checks what it answers about elements,
 * rectangles and its minimum height. Element handles come from the root, from child lookups or
 * from an id search, and geometry is read after Measure has laid the page out for a view. Style
 * changes are followed by Measure or Update before rectangles are compared again. The last test
 * keeps one document through a series of refused pages, so it also checks that a failed load
 * leaves nothing of the previous page.
 */
#include "HtmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using htmltest::ExpectRect;
using htmltest::FindById;
using htmltest::Monospace;

TEST(HtmlDocument, AnswersTagsAttributesTextAndChildren) {
    html::HtmlDocument doc(Monospace());
    // Cyrillic text in Windows-1251 both ways: attribute values and inner text.
    ASSERT_TRUE(doc.LoadFromMemory("<HTML><body>\n<DIV id=d renderAs='background label' text='\xCF\xF0\xE8'>"
                                   "one <b>\xE4\xE2\xE0</b><!-- note --> three</DIV>"
                                   "<markedPoint id=m pointId=3></markedPoint></body></html>",
                                   "/data/html/"));
    EXPECT_EQ(doc.BaseUrl(), "/data/html/");
    EXPECT_EQ(doc.Error(), "");
    const html::Element root = doc.Root();
    EXPECT_EQ(doc.Tag(root), "html");
    // The source has no head tag, but HTML parsing supplies an empty one, so body is child 1 and
    // not child 0.
    ASSERT_EQ(doc.ChildCount(root), 2u);
    EXPECT_EQ(doc.Tag(doc.NthChild(root, 0)), "head");
    const html::Element body = doc.NthChild(root, 1);
    EXPECT_EQ(doc.Tag(body), "body");
    EXPECT_EQ(doc.NthChild(root, 2), html::kNoElement);
    // Element children only: the white space and text around them do not count.
    ASSERT_EQ(doc.ChildCount(body), 2u);
    const html::Element div = doc.NthChild(body, 0);
    EXPECT_EQ(doc.Tag(div), "div");
    EXPECT_EQ(doc.Attribute(div, "renderAs"), "background label");
    // HTML parsing folds attribute names to lower case, so a lookup must match however the caller
    // spells the name. The value keeps its own case.
    EXPECT_EQ(doc.Attribute(div, "RENDERAS"), "background label");
    EXPECT_EQ(doc.Attribute(div, "text"), "\xCF\xF0\xE8");
    EXPECT_EQ(doc.Attribute(div, "missing"), "");
    // The text inside the nested b is joined in document order and the comment adds nothing, so
    // the space before "three" is the only one between the two words.
    EXPECT_EQ(doc.InnerText(div), "one \xE4\xE2\xE0 three");
    EXPECT_EQ(doc.ChildCount(div), 1u);
    const html::Element point = doc.NthChild(body, 1);
    EXPECT_EQ(doc.Tag(point), "markedpoint");
    EXPECT_EQ(doc.Attribute(point, "pointId"), "3");
    EXPECT_EQ(doc.InnerText(point), "");

    // Handles that name nothing answer with defaults.
    for (html::Element bad : {html::kNoElement, html::Element(100000), html::Element(0xFFFFFFFF)}) {
        EXPECT_EQ(doc.Tag(bad), "");
        EXPECT_EQ(doc.Attribute(bad, "id"), "");
        EXPECT_EQ(doc.InnerText(bad), "");
        EXPECT_EQ(doc.ChildCount(bad), 0u);
        EXPECT_EQ(doc.NthChild(bad, 0), html::kNoElement);
        const html::ElementRect r = doc.Location(bad);
        EXPECT_EQ(r.right - r.left, 0);
        // There is no result to compare here: the call has to return quietly for a handle that
        // names no element.
        doc.SetStyleAttribute(bad, "width", "10");
    }
    // A text node's number is not an element either: the one after the div.
    EXPECT_EQ(doc.Tag(div + 1), "");
}

// The panel fixes the root's width, then grows a label's element and lays
// the page out again: everything below it moves down by the growth.
TEST(HtmlDocument, StyleChangesTakeEffectOnUpdate) {
    html::HtmlDocument doc(Monospace());
    ASSERT_TRUE(doc.LoadFromMemory("<html><body><div id=label style='height:20px'>x</div>"
                                   "<div id=below style='height:10px'></div></body></html>",
                                   ""));
    doc.SetStyleAttribute(doc.Root(), "width", "150");
    doc.SetStyleAttribute(doc.Root(), "min-width", "150");
    // The view is 300 wide, but the root's width of 150 decides the blocks' right edge.
    doc.Measure(300, 100);
    ExpectRect(doc, "label", {0, 0, 150, 20});
    ExpectRect(doc, "below", {0, 20, 150, 30});
    EXPECT_EQ(doc.DocumentMinHeight(), 30);

    const html::Element label = FindById(doc, "label");
    doc.SetStyleAttribute(label, "width", "40");
    doc.SetStyleAttribute(label, "min-width", "40");
    // The value set here outranks the height of 20px in the element's own style attribute, and the
    // minimum is raised along with it.
    doc.SetStyleAttribute(label, "height", "45");
    doc.SetStyleAttribute(label, "min-height", "45");
    // Update takes no view size, so the layout still works from the one given to Measure. The
    // second block starts at 45 instead of 20 and ends at 45 + 10 = 55, the new minimum height.
    doc.Update(doc.Root());
    ExpectRect(doc, "label", {0, 0, 40, 45});
    ExpectRect(doc, "below", {0, 45, 150, 55});
    EXPECT_EQ(doc.DocumentMinHeight(), 55);

    // A root narrower than its minimum width keeps the minimum.
    doc.SetStyleAttribute(doc.Root(), "width", "90");
    // The root still has min-width 150, so the width of 90 does not show and the right edge stays
    // at 150.
    doc.Measure(300, 100);
    ExpectRect(doc, "below", {0, 45, 150, 55});
    // Without the label's 45 pixels the block below starts at 0 and ends at 10.
    doc.SetStyleAttribute(label, "display", "none");
    doc.Update(doc.Root());
    ExpectRect(doc, "below", {0, 0, 150, 10});
}

// The root fills the view it is measured for; the content's own height is
// the document's minimum, which is what a panel grows to.
TEST(HtmlDocument, RootFillsTheMeasuredHeight) {
    html::HtmlDocument doc(Monospace());
    ASSERT_TRUE(doc.LoadFromMemory("<html style='margin:2px 0 3px'><body><div style='height:40px'></div></body></html>", ""));
    struct Case {
        int height, rootBottom, minHeight;
    };
    // The margins are 2 above and 3 below. In a view of 100 the root ends at 100 - 3 = 97. In
    // views of 20 and 0 the content wins and it ends at 2 + 40 = 42. The minimum height is 2 + 40
    // + 3 = 45 in each case.
    for (const Case& c : {Case{100, 97, 45}, Case{20, 42, 45}, Case{0, 42, 45}}) {
        SCOPED_TRACE(c.height);
        doc.Measure(50, c.height);
        const html::ElementRect r = doc.Location(doc.Root());
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom, c.rootBottom);
        EXPECT_EQ(doc.DocumentMinHeight(), c.minHeight);
    }
}

TEST(HtmlDocument, ReadsTheStyleSubset) {
    struct Case {
        const char* style;
        int left, top, right, bottom;
    };
    // Inside a 100 x 100 page, under a 10 pixel block.
    const Case cases[] = {
        {"height:5", 0, 10, 100, 15},
        {"height:5px; margin-left:7px", 7, 10, 100, 15},
        {"height:5px; margin:1px 2px 3px", 2, 11, 98, 16},
        {"height:5px; margin:1px 2px 3px 4px", 4, 11, 98, 16},
        {"HEIGHT : 5PX ! important ; padding-top:2px; padding-bottom:3px", 0, 10, 100, 20},
        {"height:5px; width:150%", 0, 10, 150, 15},
        {"height:5px; width:30px; margin-left:auto", 70, 10, 100, 15},
        {"height:5px; width:2em; height:junk; margin:1px 2px 3px 4px 5px; padding:-2px", 0, 10, 100, 15},
        {"height:5px; margin-top:-4px", 0, 6, 100, 11},
        {"height:5px; width:1e9px; min-height:inf", 0, 10, 100, 15},
        {"height:5px; display:inline", 0, 10, 0, 10},
    };
    // With "margin:1px 2px 3px" the sides are both 2, so the box runs from 2 to 98 and from 10 + 1
    // = 11 to 16. An auto left margin takes the free 100 - 30 = 70 pixels. Values that are refused
    // (junk, em, five margins, negative padding, huge or infinite numbers) leave the earlier or
    // default value standing, which is why those rows still give 0, 10, 100, 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        html::HtmlDocument doc(Monospace());
        ASSERT_TRUE(doc.LoadFromMemory(std::string("<html><body><div style='height:10px'></div><div id=x style='") +
                                           c.style + "'></div></body></html>",
                                       ""));
        doc.Measure(100, 100);
        ExpectRect(doc, "x", {c.left, c.top, c.right, c.bottom});
    }
}

TEST(HtmlDocument, RefusesWhatCannotBeMadeIntoAPageAndRecovers) {
    struct Case {
        const char* name;
        std::string page;
        // A fragment that the error text must contain, not the whole message.
        const char* reason;
    };
    std::string nested;
    for (int i = 0; i < 2000; ++i)
        nested += "<div>";
    std::string reopened;  // formatting elements the parser opens again after every block it closes
    for (int i = 0; i < 2000; ++i)
        reopened += "<div>";
    // Each b gets a different attribute because an HTML parser keeps at most three identical
    // formatting elements for reopening; equal tags would not pile up.
    for (int i = 0; i < 2000; ++i)
        reopened += "<b x=" + std::to_string(i) + ">";
    // Each closed div followed by text reopens the 2000 b elements, which asks for about four
    // million elements. The source has only 6000 tags, fewer than the 9000 of the tag-count case,
    // so memory is what runs out.
    for (int i = 0; i < 2000; ++i)
        reopened += "</div>x";
    const Case cases[] = {
        {"empty", "", "empty"},
        {"too large", std::string(2 << 20, 'a'), "larger"},
        {"too many tags", [] {
             std::string s;
             for (int i = 0; i < 9000; ++i)
                 s += "<p>";
             return s;
         }(), "tags"},
        {"too much parser memory", reopened, "memory"},
    };
    html::HtmlDocument doc(Monospace());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good page goes in first, so the checks below would catch remains of it after the
        // refused load.
        ASSERT_TRUE(doc.LoadFromMemory("<html><body>x</body></html>", ""));
        EXPECT_FALSE(doc.LoadFromMemory(c.page, ""));
        EXPECT_NE(doc.Error().find(c.reason), std::string::npos) << doc.Error();
        EXPECT_EQ(doc.Root(), html::kNoElement);
        // Measuring with no page loaded must be harmless and give a height of 0.
        doc.Measure(100, 100);
        EXPECT_EQ(doc.DocumentMinHeight(), 0);
        EXPECT_EQ(doc.ChildCount(doc.Root()), 0u);
    }
    // Deep nesting within the limits lays out without recursion.
    ASSERT_TRUE(doc.LoadFromMemory("<html><body>" + nested + "<p style='height:3px'>deep</p></body></html>", ""));
    EXPECT_EQ(doc.Error(), "");
    doc.Measure(100, 100);
    EXPECT_EQ(doc.DocumentMinHeight(), 3);
}
