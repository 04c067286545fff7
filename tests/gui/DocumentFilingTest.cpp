// The document filing panel: one page shown at a time with its tab down,
// appendices shown and hidden with their page and slid along their edge,
// and the skin variants an appendix's pictures fall back through.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"

#include "gui/Box.h"
#include "gui/DocumentFiling.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/StretchingContainer.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::DocumentFiling;

// One sprite entry of the skin text: a square of the given size in texels, starting at the given
// left edge. Sprite(name, 0, 6) gives a left edge of 0 and right and bottom edges of 6.
std::string Sprite(const std::string& name, int left, int size)
{
    return "<sprite><name>" + name + "</name><uv_left val=\"" + std::to_string(left) + "\"/><uv_right val=\"" +
           std::to_string(left + size) + "\"/><uv_bottom val=\"" + std::to_string(size) +
           "\"/><relative val=\"1\"/></sprite>";
}

// The left side has its own ".Alt2" pictures and ".Alt0" ones, the right
// side ".Alt0" alone, the top and bottom none; the left side has a frame.
std::string SkinText()
{
    // The eight frame parts give the left side's clip a top border wider than zero, which the
    // sliding test relies on.
    std::string frame;
    for (const char* part : {"Left", "Top", "Right", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight"})
        frame += Sprite(std::string("DocumentFiling.Appendix.Left.Stroke.") + part, 0, 3);
    std::string skin = "<root><sprite><name>none</name></sprite>" + frame;
    // Every side gets the plain pair, so the fallback always has a last place to end. The main
    // picture and the jut differ in size, 6 and 4.
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) {
        const std::string clip = std::string("DocumentFiling.Appendix.") + side + ".Clip.";
        skin += Sprite(clip + "Main", 0, 6) + Sprite(clip + "Jut", 0, 4);
    }
    skin += Sprite("DocumentFiling.Appendix.Left.Clip.Alt2.Main", 0, 6) +
            Sprite("DocumentFiling.Appendix.Left.Clip.Alt2.Jut", 0, 4) +
            Sprite("DocumentFiling.Appendix.Left.Clip.Alt0.Main", 0, 6) +
            Sprite("DocumentFiling.Appendix.Left.Clip.Alt0.Jut", 0, 4) +
            Sprite("DocumentFiling.Appendix.Right.Clip.Alt0.Main", 0, 6) +
            Sprite("DocumentFiling.Appendix.Right.Clip.Alt0.Jut", 0, 4) +
            Sprite("DocumentFiling.TabButton.Normal", 0, 4);
    return skin + "</root>";
}

// Each test gets a new panel over the skin written here. The helpers look pages up by name, and
// ExpectShown checks the panel's state as a whole, so a test can act and then ask for the page
// that should be showing.
class Filing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skin kept from an earlier test has to go before this text is written and the panel is
        // made, or the panel could meet the wrong pictures.
        Gui::Skin::release();
        m_data.Write("GUI/skin.xml", SkinText());
        m_filing = DocumentFiling::create();
    }
    void TearDown() override
    {
        // The panel goes before the skin its widgets take their pictures from.
        m_filing = nullptr;
        Gui::Skin::release();
    }

    // Returns the content widget so that a test can hold on to it; the panel receives it under the
    // page's name.
    RefPtr<Gui::Widget> AddPage(const char* name)
    {
        RefPtr<Gui::Widget> content = Gui::Widget::create();
        m_filing->addPage(name, content.Get());
        return content;
    }
    // Call it only for a page already added, as it returns a reference to the panel's own record.
    DocumentFiling::Page& Page(const char* name)
    {
        DocumentFiling::Page* pPage = m_filing->findPage(name);
        EXPECT_TRUE(pPage) << name;
        return *pPage;
    }
    // A click on the tab: the button flips, then tells the panel.
    void ClickTab(const char* name) { Page(name).tabButton->signalClick.emit(); }
    // Exactly the named page and its appendices show, its tab alone down.
    void ExpectShown(const char* shown)
    {
        EXPECT_EQ(m_filing->getCurrentPage(), shown);
        for (const char* name : {"one", "two"}) {
            // Tests that add just one page can use this check too: a name not added is passed
            // over.
            if (!m_filing->findPage(name))
                continue;
            SCOPED_TRACE(name);
            DocumentFiling::Page& page = Page(name);
            const bool expected = std::string(name) == shown;
            EXPECT_EQ(page.content->visibleFlag(), expected);
            EXPECT_EQ(page.tabButton->isDown(), expected);
            // An appendix has two widgets, the clip and the jut, and both have to follow the page.
            for (const DocumentFiling::Appendix& appendix : page.appendices) {
                EXPECT_EQ(appendix.clip->visibleFlag(), expected);
                EXPECT_EQ(appendix.jut->visibleFlag(), expected);
            }
        }
    }

    testsupport::GameDataFolder m_data;
    RefPtr<DocumentFiling> m_filing;
};

// The first page added becomes the current one; later pages join hidden, with their tabs up, and
// appendices added to either page do not change which is shown.
TEST_F(Filing, TheFirstPageShowsAtOnceAndTabsSwitchPages)
{
    RefPtr<Gui::Widget> one = AddPage("one");
    ExpectShown("one");
    RefPtr<Gui::Widget> two = AddPage("two");
    ExpectShown("one");
    m_filing->addAppendix("one", "note", DocumentFiling::Left, 0.0f, nullptr, 0);
    // This appendix belongs to the hidden page, so it must stay out of sight until its tab is
    // clicked.
    m_filing->addAppendix("two", "late", DocumentFiling::Top, 0.0f, nullptr, 0);
    ExpectShown("one");

    ClickTab("two");
    ExpectShown("two");
    // The current tab again stays down and changes nothing.
    ClickTab("two");
    ExpectShown("two");
    ClickTab("one");
    ExpectShown("one");

    // Tabs in the order added, each captioned with its page's name.
    Gui::HBox& row = *m_filing->getTabRow();
    ASSERT_EQ(row.getNumChilds(), 2u);
    EXPECT_EQ(row.getChild(0), Page("one").tabButton.Get());
    // The caption is the tab button's child, a label with its own style.
    const auto* pCaption = dynamic_cast<const Gui::Label*>(Page("two").tabButton->getChild());
    ASSERT_TRUE(pCaption);
    EXPECT_EQ(pCaption->getText(), "two");
    EXPECT_EQ(pCaption->getStyle(), "DocumentFiling.TabLabel");
    EXPECT_EQ(Page("two").tabButton->getFamily(), "DocumentFiling.TabButton");
}

// Bad input is turned away whole: no tab, clip or appendix is left behind, and the page shown
// stays.
TEST_F(Filing, ADuplicatePageAnAppendixOfNoPageAndAnUnknownNameChangeNothing)
{
    AddPage("one");
    RefPtr<Gui::Widget> other = Gui::Widget::create();
    m_filing->addPage("one", other.Get());
    EXPECT_EQ(m_filing->getTabRow()->getNumChilds(), 1u);
    EXPECT_EQ(Page("one").content.Get() != other.Get(), true);
    // The rejected content was not taken into the panel, so it is still free for use elsewhere.
    EXPECT_EQ(other->parentContainer(), nullptr);

    // Counted beforehand, so the two refused calls below are measured against the layer as it
    // stood. The first names a page that was never added, the second a side that does not exist.
    const uint32_t clips = m_filing->getClipLayer()->getNumChilds();
    m_filing->addAppendix("missing", "note", DocumentFiling::Left, 0.0f, nullptr, 0);
    m_filing->addAppendix("one", "bad side", 4, 0.0f, nullptr, 0);
    EXPECT_EQ(m_filing->getClipLayer()->getNumChilds(), clips);
    EXPECT_TRUE(Page("one").appendices.empty());

    // Choosing a page that does not exist keeps the current one shown.
    m_filing->selectPage("missing");
    ExpectShown("one");
}

// Selecting from code has no click to flip the tab buttons, so the panel has to set them itself.
// Choosing the current page a second time must not flip its tab up again.
TEST_F(Filing, ChoosingAPageFromCodeKeepsTheTabsInStep)
{
    AddPage("one");
    AddPage("two");
    m_filing->selectPage("two");
    ExpectShown("two");
    m_filing->selectPage("two");
    ExpectShown("two");
}

// A page added without content still has a widget to show and hide, so the code that switches
// pages needs no special case for null.
TEST_F(Filing, AContentlessPageGetsAnEmptyContainer)
{
    m_filing->addPage("one", nullptr);
    DocumentFiling::Page& page = Page("one");
    ASSERT_TRUE(page.content);
    EXPECT_TRUE(dynamic_cast<Gui::GenericContainer*>(page.content.Get()));
    EXPECT_EQ(page.content->parentContainer(), m_filing->getPageArea());
}

// An offset runs along the appendix's edge: downwards on the left side, to the right on the
// bottom. An offset too large for the edge is held back so that the clip ends flush with the far
// end.
TEST_F(Filing, AppendicesSlideToTheirOffsetOrSitFlushWithTheFarEnd)
{
    AddPage("one");
    m_filing->setSizeRequest(60.0f, 40.0f);
    // Offset 3 fits and is kept as given, while 1000 is far past the end on either edge.
    m_filing->addAppendix("one", "near", DocumentFiling::Left, 3.0f, nullptr, 0);
    m_filing->addAppendix("one", "far", DocumentFiling::Left, 1000.0f, nullptr, 0);
    m_filing->addAppendix("one", "across", DocumentFiling::Bottom, 1000.0f, nullptr, 0);
    float previousHeight = 0.0f;
    // The same checks run twice, because a clip held at the far end has to move with that end when
    // the panel grows, while the near one stays at 3.
    for (bool resized : {false, true}) {
        SCOPED_TRACE(resized ? "after a resize" : "as added");
        if (resized)
            m_filing->setSizeRequest(70.0f, 50.0f);
        const Gui::Rect layer = m_filing->getClipLayer()->windowRect();
        // Makes sure the layer really grew by more than 5 between the passes; otherwise the second
        // pass would only repeat the first. On the first pass the previous height is 0.
        ASSERT_GT(layer.height(), previousHeight + 5.0f);
        previousHeight = layer.height();
        const DocumentFiling::Appendix& nearClip = Page("one").appendices[0];
        const DocumentFiling::Appendix& farClip = Page("one").appendices[1];
        const DocumentFiling::Appendix& across = Page("one").appendices[2];
        EXPECT_NEAR(nearClip.clip->windowRect().top, 3.0f, 1e-4f);
        EXPECT_NEAR(farClip.clip->windowRect().bottom, layer.height(), 1e-4f) << "flush with the bottom";
        EXPECT_NEAR(farClip.clip->windowRect().left, 0.0f, 1e-4f);
        EXPECT_NEAR(across.clip->windowRect().right, layer.width(), 1e-4f) << "flush with the right end";
        EXPECT_NEAR(across.clip->windowRect().bottom, layer.height(), 1e-4f);
        // The jut follows, past the clip's frame, with its right edge on
        // the page's left edge.
        const float border = nearClip.clip->topBorderWidth();
        // With a border of zero the next check could not tell whether the jut allows for the
        // clip's frame.
        EXPECT_GT(border, 0.0f);
        EXPECT_NEAR(nearClip.jut->windowRect().top, 3.0f + border, 1e-4f);
        const Gui::Rect strip = m_filing->getStrip(DocumentFiling::Left)->windowRect();
        // Positions in the strip count from its own left edge, so the strip's width is where the
        // page begins.
        EXPECT_NEAR(nearClip.jut->windowRect().right, strip.width(), 1e-4f);
        EXPECT_GE(strip.width(), nearClip.jut->size().x - 1e-4f) << "the strip makes room for the jut";
    }
}

// An appendix takes its visibility from its page when it is added, not just when pages are
// switched.
TEST_F(Filing, AnAppendixOfAHiddenPageShowsWithItsPage)
{
    AddPage("one");
    AddPage("two");
    m_filing->addAppendix("two", "note", DocumentFiling::Right, 0.0f, nullptr, 0);
    const DocumentFiling::Appendix& appendix = Page("two").appendices[0];
    EXPECT_FALSE(appendix.clip->visibleFlag());
    EXPECT_FALSE(appendix.jut->visibleFlag());
    ClickTab("two");
    EXPECT_TRUE(appendix.clip->visibleFlag());
    EXPECT_TRUE(appendix.jut->visibleFlag());
}

// The pictures are sought under the variant asked for, then under Alt0, then under the plain name.
// Both pictures of a clip follow the same path.
TEST_F(Filing, ClipPicturesFallBackFromTheVariantToAlt0ToThePlainOnes)
{
    struct Case {
        int32_t side;
        int32_t variant;
        const char* jut;
    };
    // Left has Alt2 but no Alt7, so variant 7 drops to Alt0. Right has Alt0 alone, so variant 2
    // drops there. Top and Bottom have no variants, so even variant 0 ends at the plain picture.
    const Case cases[] = {
        {DocumentFiling::Left, 2, "DocumentFiling.Appendix.Left.Clip.Alt2.Jut"},
        {DocumentFiling::Left, 7, "DocumentFiling.Appendix.Left.Clip.Alt0.Jut"},
        {DocumentFiling::Right, 2, "DocumentFiling.Appendix.Right.Clip.Alt0.Jut"},
        {DocumentFiling::Top, 2, "DocumentFiling.Appendix.Top.Clip.Jut"},
        {DocumentFiling::Bottom, 0, "DocumentFiling.Appendix.Bottom.Clip.Jut"},
    };
    AddPage("one");
    for (const Case& c : cases) {
        // All cases add to the same page, so the newest appendix is the last in its list.
        m_filing->addAppendix("one", "note", c.side, 0.0f, nullptr, c.variant);
        const DocumentFiling::Appendix& appendix = Page("one").appendices.back();
        EXPECT_EQ(appendix.jut->getBitmap(), c.jut);
        // The expected main picture comes from the jut's name by cutting off its last three
        // letters: "Left.Clip.Alt2.Jut" becomes "Left.Clip.Alt2.Main".
        EXPECT_EQ(DocumentFiling::clipSprite(c.side, c.variant, "Main"),
                  (std::string(c.jut).substr(0, std::string(c.jut).size() - 3) + "Main").c_str());
    }
}

} // namespace
