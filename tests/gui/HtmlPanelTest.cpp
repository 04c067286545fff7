// HTML panels on the real layout engine and graphics API: the widgets a
// page's marked elements become, where they land, how the panel sizes
// itself, what bad pages leave, and the game's about page read back.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "gui/HtmlPanel.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using guitest::GuiDeviceFixture;

// One page pixel is a tenth of a GUI unit on both axes on the fixture's
// square back buffer.
constexpr float kPixel = 0.1f;

// The wrapper supplies the "<html" a text needs to be laid out at all. Zero margin and padding put
// the first element at (0, 0), and the positions the tests expect count on that.
std::string Page(const std::string& body)
{
    return "<html><body style=\"margin:0; padding:0\">" + body + "</body></html>";
}

// Each test loads its pages through Load, which leaves the resulting size in m_size, then picks
// the widgets out of the panel with ChildrenOf, FramesOf or OnlyLabel.
class HtmlPanels : public GuiDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function. The wrapper ends
        // this one too, so nothing below runs without a device.
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // The expected numbers in these tests rest on ten page pixels to a GUI unit: a style of
        // height:100px is an element 10 units high. Should the scale change, this stops the tests
        // before their rectangles fail one by one.
        ASSERT_FLOAT_EQ(Gui::HtmlPanel::pageScale().x, 10.0f);
        ASSERT_FLOAT_EQ(Gui::HtmlPanel::pageScale().y, 10.0f);
        // OnlyLabel hands this out by reference, so it must exist before a test body runs.
        m_none = Gui::Label::create();
    }
    void TearDown() override
    {
        // The label is let go before the base class takes down the device it was created under.
        m_none = nullptr;
        GuiDeviceFixture::TearDown();
    }

    // A fresh panel with the page loaded; the size comes back in size.
    RefPtr<Gui::HtmlPanel> Load(const std::string& text, float2 size = {100.0f, 10.0f}, bool grow = false)
    {
        RefPtr<Gui::HtmlPanel> panel = Gui::HtmlPanel::create();
        // loadHtml takes the size by reference and writes the panel's final size back into it.
        // Going through the member lets a test read the result after Load returns; the next Load
        // overwrites it.
        m_size = size;
        panel->loadHtml(m_size, grow, text.c_str());
        return panel;
    }

    // Collects the children that are a T or derive from it, in child order. The pointers are
    // borrowed from the panel, so they must not be used after it is released or loads another
    // page.
    template <class T>
    static std::vector<T*> ChildrenOf(Gui::HtmlPanel& panel)
    {
        std::vector<T*> found;
        for (uint32_t i = 0; i < panel.getNumChilds(); ++i)
            if (auto* pChild = dynamic_cast<T*>(panel.getChild(i)))
                found.push_back(pChild);
        return found;
    }
    // Frames are the plain containers among the children.
    static std::vector<Gui::GenericContainer*> FramesOf(Gui::HtmlPanel& panel)
    {
        // This counts on images and labels not being GenericContainers themselves; otherwise the
        // cases expecting an image or label but no frame would fail.
        return ChildrenOf<Gui::GenericContainer>(panel);
    }
    // The one label of the panel (an empty stand-in, and a failure, when
    // there is none or more).
    Gui::Label& OnlyLabel(Gui::HtmlPanel& panel)
    {
        const std::vector<Gui::Label*> labels = ChildrenOf<Gui::Label>(panel);
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns a reference. The caller goes on with some label either way.
        EXPECT_EQ(labels.size(), 1u);
        return labels.empty() ? *m_none : *labels.front();
    }

    // The size given to the last Load, replaced by the size the panel ended up with.
    float2 m_size;
    RefPtr<Gui::Label> m_none;
};

TEST_F(HtmlPanels, MarkedElementsBecomeImagesLabelsAndFramesAtTheirDepths)
{
    // A page body and how many widgets of each kind it must leave in the panel.
    struct Case {
        const char* body;
        size_t images, labels, frames;
    };
    // The words in renderAs add up, each making its own widget. An img element makes an image
    // without being asked, so marking it as an image as well gives two. A label with no text makes
    // nothing, and neither does "Label" with a capital.
    const Case cases[] = {
        {"<div renderAs=\"background label\" bgimage=\"GreenSprite\" style=\"height:100px\">Hello</div>", 1, 1, 0},
        {"<img renderAs=\"image\" bgimage=\"GreenSprite\" style=\"width:50px; height:50px\">", 2, 0, 0},
        {"<img src=\"GreenSprite\" style=\"width:50px; height:50px\">", 1, 0, 0},
        {"<div renderAs=\"frame\" style=\"height:100px\"></div>", 0, 0, 1},
        {"<div renderAs=\"image frame label\" style=\"height:100px\">All</div>", 1, 1, 1},
        {"<div style=\"height:100px\">Plain text</div>", 0, 0, 0},
        {"<div renderAs=\"label\" style=\"height:100px\"></div>", 0, 0, 0},
        {"<div renderAs=\"Label\" style=\"height:100px\">Case counts</div>", 0, 0, 0},
        // Children are walked too, however deep.
        {"<div><div><div renderAs=\"label\" style=\"height:100px\">Deep</div></div></div>", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RefPtr<Gui::HtmlPanel> panel = Load(Page(c.body));
        const auto images = ChildrenOf<Gui::Image>(*panel);
        const auto labels = ChildrenOf<Gui::Label>(*panel);
        const auto frames = FramesOf(*panel);
        EXPECT_EQ(images.size(), c.images);
        EXPECT_EQ(labels.size(), c.labels);
        EXPECT_EQ(frames.size(), c.frames);
        // The depth belongs to the cell that holds the child, not to the widget, so it is looked
        // up through the panel.
        for (auto* pImage : images)
            EXPECT_EQ(panel->findCell(pImage)->depth, Gui::HtmlPanel::kImageDepth);
        for (auto* pLabel : labels)
            EXPECT_EQ(panel->findCell(pLabel)->depth, Gui::HtmlPanel::kLabelDepth);
        for (auto* pFrame : frames)
            EXPECT_EQ(panel->findCell(pFrame)->depth, Gui::HtmlPanel::kFrameDepth);
    }
}

TEST_F(HtmlPanels, ColoursReadAsHexWithoutAlphaOrAsDecimalWithTheirOwn)
{
    // The same text goes into imagecolor and color. The two columns differ because the image shows
    // the number as it was read, while the label comes back with full alpha in each row.
    struct Case {
        const char* value;
        uint32_t image, label;
    };
    // Hex takes six digits at most: "#FF00FF00" gives 0x00FF00FF, its last two digits unused.
    // Decimal fills all 32 bits, so 4278190335 is 0xFF0000FF with its alpha included, while 255
    // has alpha 0 until the label fills it in. Unreadable or empty values give opaque white.
    const Case cases[] = {
        {"#FF0000", 0x00FF0000u, 0xFFFF0000u},
        {"#12", 0x00000012u, 0xFF000012u},
        {"#FF00FF00", 0x00FF00FFu, 0xFFFF00FFu},
        {"4278190335", 0xFF0000FFu, 0xFF0000FFu},
        {"255", 0x000000FFu, 0xFF0000FFu},
        {"-1", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"red", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"#", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string value = c.value;
        RefPtr<Gui::HtmlPanel> panel =
            Load(Page("<div renderAs=\"background label\" bgimage=\"GreenSprite\" imagecolor=\"" + value +
                      "\" color=\"" + value + "\" style=\"height:100px\">Tinted</div>"));
        const auto images = ChildrenOf<Gui::Image>(*panel);
        // Asserted, since front() on an empty vector is undefined.
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.front()->getColor(), c.image);
        EXPECT_EQ(OnlyLabel(*panel).getColor(), c.label);
    }
}

TEST_F(HtmlPanels, ImagesTakeTheirSpriteTurnAndIconSquares)
{
    // An element over the whole 100 x 80 panel: its centre is (50, 40).
    const std::string element = "<div renderAs=\"image\" bgimage=\"GreenSprite\" style=\"height:800px\" ";
    // Attributes added to the element's open tag, with the top left corner and the size the image
    // must get.
    struct Case {
        const char* attributes;
        float2 position, size;
    };
    // The icon values are half sides in GUI units around the element's centre. sizedIcon 5 covers
    // 45 to 55 across and 35 to 45 down, a 10 x 10 square. X and Y count only as a pair, and the
    // pair wins over sizedIcon; X alone leaves the image over the whole element.
    const Case cases[] = {
        {"", {0.0f, 0.0f}, {100.0f, 80.0f}},
        {"sizedIcon=\"5\"", {45.0f, 35.0f}, {10.0f, 10.0f}},
        {"sizedIconX=\"4\" sizedIconY=\"2\"", {46.0f, 38.0f}, {8.0f, 4.0f}},
        {"sizedIconX=\"4\"", {0.0f, 0.0f}, {100.0f, 80.0f}},
        {"sizedIcon=\"5\" sizedIconX=\"4\" sizedIconY=\"2\"", {46.0f, 38.0f}, {8.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        RefPtr<Gui::HtmlPanel> panel = Load(Page(element + c.attributes + "></div>"), {100.0f, 80.0f});
        // The 800 pixels of the element are 80 units, exactly the height given, so the panel has
        // no reason to change and the centre stays at (50, 40).
        EXPECT_FLOAT_EQ(m_size.y, 80.0f);
        const auto images = ChildrenOf<Gui::Image>(*panel);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.front()->getBitmap(), "GreenSprite");
        // The table holds a corner and a size, while the rectangle wants left, top, right and
        // bottom, hence the sums.
        guitest::ExpectRect(images.front()->windowRect(), {c.position.x, c.position.y, c.position.x + c.size.x,
                                                           c.position.y + c.size.y});
    }

    RefPtr<Gui::HtmlPanel> turned =
        Load(Page("<img src=\"GreenSprite\" rotation=\"90\" style=\"width:100px; height:100px\">"));
    ASSERT_EQ(ChildrenOf<Gui::Image>(*turned).size(), 1u);
    // The attribute is in degrees and the image keeps radians: 90 x pi / 180 is about 1.5708.
    EXPECT_FLOAT_EQ(ChildrenOf<Gui::Image>(*turned).front()->getRotation(), 90.0f * 0.017453292f);
}

TEST_F(HtmlPanels, TextsWithoutAPageLeaveAnEmptyPanel)
{
    // No "<html": nothing is laid out and the panel has no height.
    RefPtr<Gui::HtmlPanel> panel = Load("<div renderAs=\"label\">No page</div>", {50.0f, 30.0f});
    EXPECT_EQ(panel->getNumChilds(), 0u);
    // Only the height collapses; the width stays as the caller gave it.
    EXPECT_FLOAT_EQ(m_size.x, 50.0f);
    EXPECT_FLOAT_EQ(m_size.y, 0.0f);
    EXPECT_FLOAT_EQ(panel->size().y, 0.0f);

    // Too short to be anything: the size stays as given, and the children of
    // the page before are gone.
    panel = Load(Page("<div renderAs=\"label\" style=\"height:100px\">First</div>"));
    ASSERT_EQ(panel->getNumChilds(), 1u);
    // Load would create a new panel, so the second text goes straight to the same one. Only that
    // way can the test see the first page's label disappear.
    float2 size{50.0f, 30.0f};
    panel->loadHtml(size, false, "ab");
    EXPECT_EQ(panel->getNumChilds(), 0u);
    EXPECT_FLOAT_EQ(size.x, 50.0f);
    EXPECT_FLOAT_EQ(size.y, 30.0f);

    // Whatever comes before the page is dropped.
    panel = Load("Notes before the page " + Page("<div renderAs=\"label\" style=\"height:100px\">Kept</div>"));
    EXPECT_STREQ(OnlyLabel(*panel).getText().c_str(), "Kept");
}

TEST_F(HtmlPanels, APageMayBeAFileAndAnUnreadableOneLeavesThePanelEmpty)
{
    testsupport::TempDir dir;
    // loadHtml gets a path here instead of markup, through the same text argument. The page's
    // single element of 100 pixels makes the height of 10 units checked below.
    const auto path =
        dir.write("page.html", Page("<div renderAs=\"label\" style=\"height:100px\">From a file</div>"));
    RefPtr<Gui::HtmlPanel> panel = Load(path.string());
    EXPECT_STREQ(OnlyLabel(*panel).getText().c_str(), "From a file");
    EXPECT_FLOAT_EQ(m_size.y, 10.0f);

    testsupport::LogCapture log;
    // One path lies in a folder that isn't there, the other names an absent file in a folder that
    // exists. Both end like a text without a page: no children and height 0, although 30 was asked
    // for.
    for (const std::string& missing : {std::string("C:\\no\\such\\page.html"), (dir.path() / "missing.html").string()}) {
        panel = Load(missing, {50.0f, 30.0f});
        EXPECT_EQ(panel->getNumChilds(), 0u) << missing;
        EXPECT_FLOAT_EQ(m_size.y, 0.0f) << missing;
    }
    // The capture spans both loads, so a message from either one satisfies this.
    EXPECT_TRUE(log.Contains("Can't read HTML page"));
}

TEST_F(HtmlPanels, LabelsTakeTheirTextTranslationStyleAndAlignment)
{
    // The tag is left open on purpose: each case adds its own attributes, the closing bracket and
    // the text.
    const std::string row = "<div renderAs=\"label\" style=\"height:100px\" ";
    RefPtr<Gui::HtmlPanel> panel = Load(Page(row + "text=\"Attribute\">Inner</div>"));
    // The text attribute wins over what stands inside the element.
    EXPECT_STREQ(OnlyLabel(*panel).getText().c_str(), "Attribute");
    panel = Load(Page(row + "text=\"one&#13;&#10;two\"></div>"));
    EXPECT_STREQ(OnlyLabel(*panel).getText().c_str(), "one\ntwo") << "carriage returns are dropped";
    panel = Load(Page(row + "family=\"Title\">Styled</div>"));
    EXPECT_STREQ(OnlyLabel(*panel).getStyle().c_str(), "Title");

    struct Translation {
        const char* flag;
        const char* shown;
    };
    // The flag is not simply compared with "true": capitals and "t123" turn translation on, while
    // "true " with a trailing space leaves the key as it is.
    for (const Translation& t : {Translation{"true", "About Korvane"}, Translation{"TRUE", "About Korvane"},
                                 Translation{"t123", "About Korvane"}, Translation{"yes", "about_title"},
                                 Translation{"true ", "about_title"}, Translation{"false", "about_title"}}) {
        panel = Load(Page(row + "translateText=\"" + t.flag + "\">about_title</div>"));
        EXPECT_STREQ(OnlyLabel(*panel).getText().c_str(), t.shown) << t.flag;
    }

    // Placed in a 100 x 10 element: centred upright unless at the top,
    // left unless right or centre, and as wide as the element when justified.
    struct Alignment {
        // The alignTo words and the placement expected from them.
        const char* alignTo;
        bool right, centre, top, justify;
    };
    const Alignment alignments[] = {
        {"", false, false, false, false},       {"right", true, false, false, false},
        {"center", false, true, false, false},  {"top", false, false, true, false},
        {"right top", true, false, true, false}, {"justify", false, false, false, true},
    };
    for (const Alignment& a : alignments) {
        SCOPED_TRACE(a.alignTo);
        panel = Load(Page(row + "alignTo=\"" + a.alignTo + "\">Aligned text</div>"));
        Gui::Label& label = OnlyLabel(*panel);
        // The expected positions are worked out from the label's own wish, as the size of the text
        // depends on the font.
        const float2 desired = label.getDesiredSize();
        // For a label wishing 30 x 4, plain placement is x = 0 and y = 5 - 2 = 3. Right gives x =
        // 100 - 30 = 70, centre x = 50 - 15 = 35.
        float x = 0.0f, y = 5.0f - desired.y / 2.0f;
        if (a.justify)
            y = 0.0f;
        // Takes the centring back: 3 + 2 - 5 = 0. It assumes y is still the centred value, so a
        // row that set both top and justify would need other arithmetic.
        if (a.top)
            y += desired.y / 2.0f - 5.0f;
        if (a.right)
            x = 100.0f - desired.x;
        if (a.centre)
            x = 50.0f - desired.x / 2.0f;
        EXPECT_NEAR(label.position().x, x, 1e-4f);
        EXPECT_NEAR(label.position().y, y, 1e-4f);
        // A justified label must be asked to be as wide as its element, not as wide as its text.
        if (a.justify)
            EXPECT_FLOAT_EQ(label.getSizeRequest().x, 100.0f);
    }
}

TEST_F(HtmlPanels, AnAllowResizeLabelGrowsThePanelByItsOwnGrowth)
{
    // A one-pixel row: any line of text needs more.
    const std::string body = "<div renderAs=\"label\" style=\"height:1px\" alignTo=\"";
    // Without allowResize the same text leaves the panel one pixel high, which shows that the
    // growth below comes from the flag alone.
    RefPtr<Gui::HtmlPanel> fixed = Load(Page(body + "\">A row of text</div>"), {100.0f, kPixel});
    EXPECT_FLOAT_EQ(m_size.y, kPixel);

    RefPtr<Gui::HtmlPanel> grown = Load(Page(body + "allowResize\">A row of text</div>"), {100.0f, kPixel});
    Gui::Label& label = OnlyLabel(*grown);
    const float2 desired = label.getDesiredSize();
    // If the text fitted into one pixel there would be no growth to measure.
    ASSERT_GT(desired.y, kPixel);
    // The element became the label's size in whole pixels, and the panel grew
    // by as much as the element did.
    const float sy = Gui::HtmlPanel::pageScale().y;
    // The cast drops the fraction of a pixel: a wish of 4.37 units is 43 whole pixels, so 4.3
    // units.
    const float elementHeight = float(int(desired.y * sy)) / sy;
    // The panel began exactly as high as its element, one pixel. Adding the element's growth, say
    // 4.2 to 0.1, therefore makes it as high as the element, 4.3.
    EXPECT_NEAR(m_size.y, elementHeight, 1e-4f);
    EXPECT_NEAR(grown->size().y, elementHeight, 1e-4f);
    EXPECT_NEAR(label.position().y, 0.0f, 1e-4f) << "no centring in the grown element";
}

TEST_F(HtmlPanels, TheGrowFlagMakesThePanelTwentyPixelsTallerThanItsPage)
{
    const std::string page = Page("<div style=\"height:500px\"></div>");
    // The returned panel is dropped at once; only the size left in m_size matters here.
    Load(page, {100.0f, 10.0f}, true);
    // The page is 500 pixels high and 20 are added: 520 pixels are 52 units. The 10 units asked
    // for are less, so the panel grows.
    EXPECT_NEAR(m_size.y, 52.0f, 1e-4f);
    // A panel already tall enough keeps its height.
    Load(page, {100.0f, 60.0f}, true);
    EXPECT_NEAR(m_size.y, 60.0f, 1e-4f);
}

TEST_F(HtmlPanels, MarkedPointsAreBoundedAndFramesStartOnlyFromRecordedOnes)
{
    testsupport::LogCapture log;
    const std::string mark = "<div renderAs=\"markedPoint\" style=\"height:100px\" pointId=\"";
    RefPtr<Gui::HtmlPanel> panel = Load(Page(mark + "0\"></div>" + mark + "2\"></div>"), {100.0f, 20.0f});
    // The array reaches up to the highest index used: points 0 and 2 make three entries, though no
    // element names point 1. Point 2 is the second element's top left corner, 100 pixels or 10
    // units down.
    ASSERT_EQ(panel->getMarkedPoints().GetSize(), 3u);
    EXPECT_FLOAT_EQ(panel->getMarkedPoints()[2].y, 10.0f);

    // Negative, too large or unreadable indexes are refused; the last index
    // below the bound is taken.
    for (const char* bad : {"-1", "1024", "4294967296", "99999999999999999999999", "abc", ""}) {
        // The same panel is loaded again and again because the recorded points outlive the page
        // that set them. A refused index must leave the array at its three entries.
        float2 size{100.0f, 10.0f};
        panel->loadHtml(size, false, Page(mark + bad + "\"></div>").c_str());
        EXPECT_EQ(panel->getMarkedPoints().GetSize(), 3u) << bad;
    }
    EXPECT_TRUE(log.Contains("pointId"));
    {
        float2 size{100.0f, 10.0f};
        // Index 1023 stretches the array to 1024 entries, its largest size. The element stands at
        // the top of its page, so this point is (0, 0), which the frame cases below rely on.
        panel->loadHtml(size, false, Page(mark + "1023\"></div>").c_str());
        EXPECT_EQ(panel->getMarkedPoints().GetSize(), Gui::HtmlPanel::kMaxMarkedPoints);
    }

    // A later page frames from the points of earlier ones: point 2 lies at
    // (0, 10); the frame's element covers (0, 20)..(100, 30).
    const std::string frame = "<div style=\"height:200px\"></div><div renderAs=\"frame\" framefamily=\"HtmlFrame\" "
                              "style=\"height:100px\" fromMarkedPoint=\"";
    // The text of fromMarkedPoint and the rectangle the frame must cover.
    struct Case {
        const char* from;
        Gui::Rect rect;
    };
    // A frame runs from its marked point to the bottom right corner of its own element, so point 2
    // moves the top from 20 up to 10 and point 1023 up to 0. An index that is empty or out of
    // bounds leaves the frame on its element.
    const Case cases[] = {
        {"2", {0.0f, 10.0f, 100.0f, 30.0f}},
        {"1023", {0.0f, 0.0f, 100.0f, 30.0f}},
        {"", {0.0f, 20.0f, 100.0f, 30.0f}},
        {"1024", {0.0f, 20.0f, 100.0f, 30.0f}},
        {"-1", {0.0f, 20.0f, 100.0f, 30.0f}},
        {"99999999999", {0.0f, 20.0f, 100.0f, 30.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        float2 size{100.0f, 30.0f};
        // This page marks no points itself, so whatever the frame finds was recorded by the loads
        // before.
        panel->loadHtml(size, false, Page(frame + c.from + "\"></div>").c_str());
        const auto frames = FramesOf(*panel);
        // The checks below read frames.front(), so the count has to hold first.
        ASSERT_EQ(frames.size(), 1u);
        guitest::ExpectRect(frames.front()->windowRect(), c.rect);
        EXPECT_STREQ(frames.front()->getStrokeFamily().c_str(), "HtmlFrame");
        EXPECT_GT(frames.front()->leftBorderWidth(), 0.0f) << "the family's borders";
    }
    EXPECT_TRUE(log.Contains("fromMarkedPoint"));
}

TEST_F(HtmlPanels, APageLaidOutWithoutAreaMakesNoWidgets)
{
    testsupport::LogCapture log;
    const std::string page = Page("<div renderAs=\"background label\" style=\"height:100px\">Nowhere</div>");
    // A width of zero leaves the layout nothing to place elements in, though the height is an
    // ordinary one.
    RefPtr<Gui::HtmlPanel> panel = Load(page, {0.0f, 10.0f});
    EXPECT_EQ(panel->getNumChilds(), 0u);
    // The height itself isn't fixed here, but it must not turn into an infinity or NaN.
    EXPECT_TRUE(std::isfinite(m_size.y));
    EXPECT_TRUE(log.Contains("laid out empty"));
}

// The channels of two colours differ by at most the tolerance.
bool Near(uint32_t rgb, uint32_t expected, int tolerance = 8)
{
    // Blue, green and red are compared on their own and the top byte is ignored. The casts to int
    // matter: an unsigned difference would wrap instead of going negative. With tolerance 8, an
    // expected 200 accepts 192 to 208.
    for (int shift : {0, 8, 16})
        if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A GUI point's pixel on the fixture's back buffer.
int ToPixel(float units)
{
    // The buffer is 100 GUI units across whatever its size in pixels. The cast drops the fraction,
    // so a point lands on the pixel that contains it.
    return int(units * float(testsupport::GlDeviceFixture::kDeviceSize) / 100.0f);
}

TEST_F(HtmlPanels, TheAboutPageReadsBackWhereItsLayoutPutsItsLabelsAndEmblem)
{
    RefPtr<Gui::HtmlPanel> panel = Load("/LOCALE/en/html/about.html", {100.0f, 100.0f}, true);
    const auto labels = ChildrenOf<Gui::Label>(*panel);
    const auto images = ChildrenOf<Gui::Image>(*panel);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_STREQ(labels.front()->getText().c_str(), "About Korvane") << "the title is translated";
    // The panel was asked to be 100 units high, and the grow flag can only add to that.
    EXPECT_GE(m_size.y, 100.0f);
    // The emblem is a file of the locale's GUI folder shown over the skin's
    // stand-in rectangle.
    const Gui::Image& emblem = *images.front();
    // The texture comparison and the pixel checks mean something only if a sprite with a texture
    // was really found.
    ASSERT_TRUE(emblem.getSprite() && emblem.getSprite()->texture);
    EXPECT_NE(emblem.getSprite()->texture,
              Gui::Skin::getInstance().getSprite("NewMenu.LabelFrame.BgImage").texture);

    // The panel must be drawn between Begin and FlushAndShow; the picture examined from here on is
    // what the flush returns.
    Begin();
    panel->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();

    // Gold in the emblem's middle, navy near its corner, nothing beside it.
    const Gui::Rect e = emblem.globalRect();
    // u and v run from 0 to 1 across the emblem, so the samples follow it wherever the layout puts
    // it: (0.5, 0.5) is its middle, (0.12, 0.12) a spot just inside the top left corner.
    const auto at = [&](float u, float v) {
        return shown.PixelRgb(ToPixel(e.left + u * e.width()), ToPixel(e.top + v * e.height()));
    };
    EXPECT_TRUE(Near(at(0.5f, 0.5f), 0xFFC800)) << std::hex << at(0.5f, 0.5f);
    EXPECT_TRUE(Near(at(0.12f, 0.12f), 0x0040A0)) << std::hex << at(0.12f, 0.12f);
    EXPECT_EQ(shown.PixelRgb(ToPixel(e.right + 20.0f), ToPixel((e.top + e.bottom) / 2.0f)), 0x000000u);

    // Every label reaching the screen shows text inside its own rectangle
    // (the fixture's small back buffer makes the font's letters large).
    int onScreen = 0;
    for (const Gui::Label* pLabel : labels) {
        const Gui::Rect r = pLabel->globalRect();
        // The rectangle is cut to the buffer so that no pixel outside it is read. A label entirely
        // below the screen gets a top greater than its bottom, and one entirely to the right a
        // left greater than its right; both are passed over.
        const int left = std::max(0, ToPixel(r.left)), right = std::min(int(kDeviceSize) - 1, ToPixel(r.right));
        const int top = std::max(0, ToPixel(r.top)), bottom = std::min(int(kDeviceSize) - 1, ToPixel(r.bottom));
        if (left > right || top > bottom)
            continue;
        ++onScreen;
        int lit = 0;
        // The bare background reads back as 0, so a pixel of another colour inside the rectangle
        // counts as text.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                lit += shown.PixelRgb(x, y) != 0;
        EXPECT_GT(lit, 0) << pLabel->getText().c_str();
    }
    // Without this the loop would pass even if each label had been skipped.
    EXPECT_GT(onScreen, 0);
}

TEST_F(HtmlPanels, TheReportPageFramesItsBlocksFromTheirMarkedPoints)
{
    RefPtr<Gui::HtmlPanel> panel = Load("/LOCALE/en/html/report.html", {100.0f, 100.0f}, true);
    const auto frames = FramesOf(*panel);
    const auto images = ChildrenOf<Gui::Image>(*panel);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_GE(panel->getMarkedPoints().GetSize(), 2u);
    // Frame i is compared with point i, so the page's frames must come in the order of their point
    // numbers.
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float2 point = panel->getMarkedPoints()[i];
        // Only the top left corner is tied to the marked point, so right and bottom are zero on
        // both sides of the comparison.
        guitest::ExpectRect({frames[i]->windowRect().left, frames[i]->windowRect().top, 0.0f, 0.0f},
                            {point.x, point.y, 0.0f, 0.0f});
        EXPECT_STREQ(frames[i]->getStrokeFamily().c_str(), "HtmlFrame");
    }
    // The ship picture, the score's bar in its own colour and the icon.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images[0]->getSprite()->texture,
              Gui::Skin::getInstance().getSprite("NewMenu.LabelFrame.BgImage").texture);
    EXPECT_EQ(images[1]->getColor(), 0xFF203050u);
    EXPECT_FLOAT_EQ(images[2]->size().y, 4.0f);
    // The middle of every block's label lies inside its frame.
    for (Gui::Label* pLabel : ChildrenOf<Gui::Label>(*panel)) {
        const float y = pLabel->position().y + pLabel->size().y / 2.0f;
        bool framed = false;
        // A label may belong to either frame, so the result gathers over both. The edges count as
        // inside.
        for (const Gui::GenericContainer* pFrame : frames)
            framed |= y >= pFrame->windowRect().top && y <= pFrame->windowRect().bottom;
        // The page's first label is let off, as it may stand outside both frames.
        EXPECT_TRUE(framed || pLabel == ChildrenOf<Gui::Label>(*panel).front()) << pLabel->getText().c_str();
    }
}

TEST_F(HtmlPanels, LayoutFilesCannotMakeOne)
{
    // Panels are made by code; the layout files' registry gives a plain
    // widget in their place.
    RefPtr<Gui::Widget> widget = Gui::createWidgetByClass("Gui__HtmlPanel");
    // typeid compares the exact class of the object; a dynamic_cast to Widget would also succeed
    // for a panel.
    EXPECT_EQ(typeid(*widget), typeid(Gui::Widget));
}

} // namespace
