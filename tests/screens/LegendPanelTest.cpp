// The map legend read from its file: rows spaced by the display's shape,
// icon sprites with their fall-backs, and an empty panel without a file;
// and the labelled frame's placement.
#include "GuiDeviceFixture.h"
#include "TempDir.h"

#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/Window.h"
#include "screens/LabelFrame.h"
#include "screens/LegendPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds the legend from an XML file written into a temporary directory and checks the widgets
// that come out of it. A panel reads its file and the display's width and height while it is
// created, so a test sets the display first and makes a new panel for each case. The later tests
// use the shipped legend file instead, one of them down to the drawn pixels, and the last one
// checks the frame helper, which needs no legend at all.
class LegendPanelTest : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        m_savedSize = {m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight};
    }
    void TearDown() override
    {
        // The tests write to the device object's own size fields, so the real size is put back
        // before the base fixture takes over.
        m_pApi->m_nBackBufferWidth = m_savedSize.first;
        m_pApi->m_nBackBufferHeight = m_savedSize.second;
        GuiDeviceFixture::TearDown();
    }
    // Changes just the two numbers that the layout reads. The back buffer itself is not resized.
    void Display(int32_t width, int32_t height)
    {
        m_pApi->m_nBackBufferWidth = width;
        m_pApi->m_nBackBufferHeight = height;
    }
    // The texts go into the XML unescaped, so a row must not contain characters such as "<" or
    // "&". The order of the pairs is the order of the rows.
    RefPtr<Gui::LegendPanel> Legend(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string xml = "<?xml version=\"1.0\"?>\n<root>\n";
        for (const auto& [bitmap, desc] : rows)
            xml += "<legend_icon><bitmap>" + bitmap + "</bitmap><desc>" + desc + "</desc></legend_icon>\n";
        xml += "</root>\n";
        return Gui::LegendPanel::create(m_dir.write("MapLegend.xml", xml).string().c_str());
    }
    // The content's children: row box, label, row box, label ...
    static std::vector<Gui::Widget*> Rows(const Gui::LegendPanel& panel)
    {
        std::vector<Gui::Widget*> children;
        Gui::GenericContainer* pContent = panel.content();
        // A panel without content gives an empty list, so a caller can ask for its size without
        // checking first.
        for (uint32_t i = 0; pContent && i < pContent->getNumChilds(); ++i)
            children.push_back(pContent->getChild(i));
        return children;
    }

    testsupport::TempDir m_dir;
    std::pair<int32_t, int32_t> m_savedSize;
};

void ExpectRect(const Gui::Rect& actual, const Gui::Rect& expected)
{
    EXPECT_NEAR(actual.left, expected.left, 1e-4f);
    EXPECT_NEAR(actual.top, expected.top, 1e-4f);
    EXPECT_NEAR(actual.right, expected.right, 1e-4f);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-4f);
}

// A missing file leaves the panel without even a window, unlike a file with an empty list, which
// still builds one.
TEST_F(LegendPanelTest, WithoutItsFileThePanelStaysEmpty)
{
    RefPtr<Gui::LegendPanel> panel = Gui::LegendPanel::create((m_dir.str() + "/MapLegend.xml").c_str());
    EXPECT_EQ(panel->getNumChilds(), 0u);
    EXPECT_EQ(panel->window(), nullptr);
    EXPECT_EQ(panel->content(), nullptr);
}

TEST_F(LegendPanelTest, RowsStepByTheDisplaysShapeAndTheFirstIconSizesEveryRow)
{
    struct Case {
        int32_t width, height;
        std::vector<float> lines;
    };
    // The step between rows is 2.7 times f, where f is 0.75 times width over height. For 1280 x
    // 800 that is 0.75 * 1.6 = 1.2 and a step of 3.24, giving 1, 4.24 and 7.48. For 1024 x 768 f
    // is 1. The first line stays at 1 in both.
    const Case cases[] = {
        {1280, 800, {1.0f, 4.24f, 7.48f}},  // 16:10, f = 1.2
        {1024, 768, {1.0f, 3.7f, 6.4f}},    // 4:3, f = 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Display(c.width, c.height);
        RefPtr<Gui::LegendPanel> panel =
            Legend({{"GreenSprite", "first"}, {"ModalBackground", "second"}, {"BlinkImage", "third"}});
        const std::vector<Gui::Widget*> rows = Rows(*panel);
        // Three entries with two children each, a row box and a label. The loop below relies on
        // this pairing.
        ASSERT_EQ(rows.size(), 6u);
        const float f = 0.75f * float(c.width) / float(c.height);
        const Gui::Sprite& first = Gui::Skin::getInstance().getSprite("GreenSprite");
        // Widths and heights are both in hundredths of the screen, so on a wider display the
        // height has to grow by f for the icon to keep its shape.
        const float2 cell{first.naturalWidth(), first.naturalHeight() * f};
        for (size_t i = 0; i < 3; ++i) {
            Gui::Widget* pBox = rows[2 * i];
            auto* pLabel = dynamic_cast<Gui::Label*>(rows[2 * i + 1]);
            ASSERT_NE(pLabel, nullptr);
            EXPECT_NEAR(pLabel->position().y, c.lines[i], 1e-4f);
            EXPECT_NEAR(pLabel->position().x, 5.0f, 1e-4f);
            EXPECT_NEAR(pBox->size().x, cell.x, 1e-4f);
            EXPECT_NEAR(pBox->size().y, cell.y, 1e-4f);
            EXPECT_NEAR(pBox->position().x, 2.0f, 1e-4f);
            // The box begins a fifth of its height above the text line.
            EXPECT_NEAR(pBox->position().y, c.lines[i] - 0.2f * cell.y, 1e-4f);
        }
        EXPECT_EQ(dynamic_cast<Gui::Label*>(rows[5])->getText(), StringA("third"));
        EXPECT_TRUE(panel->pendingIcons().IsEmpty()) << "the list is held only while the rows are built";
    }
}

// The file is there but holds no entries, so the window and its scrolled content exist and have no
// rows.
TEST_F(LegendPanelTest, AnEmptyListGivesAnEmptyScrollingWindow)
{
    RefPtr<Gui::LegendPanel> panel = Legend({});
    ASSERT_NE(panel->window(), nullptr);
    EXPECT_TRUE(Rows(*panel).empty());
    EXPECT_EQ(panel->window()->getScrolledChild(), panel->content());
    // The window fills the panel's area, no wider and no taller.
    EXPECT_NEAR(panel->window()->getSizeRequest().x, 20.0f, 1e-4f);
    EXPECT_NEAR(panel->window()->getSizeRequest().y, 100.0f, 1e-4f);
    EXPECT_EQ(panel->window()->getHScrollPolicy(), Gui::Window::Never);
    EXPECT_EQ(panel->window()->getVScrollPolicy(), Gui::Window::Always);
    EXPECT_NEAR(panel->size().x, 20.0f, 1e-4f);
}

TEST_F(LegendPanelTest, AnIconFallsBackToThePlainSpriteAndThenToNone)
{
    const Gui::Skin& skin = Gui::Skin::getInstance();
    // These two conditions make the rows meaningful: "friend" exists under the legend's own
    // prefix, while "GreenSprite" exists only under its plain name and so has to take the
    // fall-back.
    ASSERT_TRUE(skin.hasSprite("MissionSelect.LegendWindow.Icons.friend"));
    ASSERT_FALSE(skin.hasSprite("MissionSelect.LegendWindow.Icons.GreenSprite"));
    RefPtr<Gui::LegendPanel> panel = Legend({{"friend", "a"}, {"GreenSprite", "b"}, {"no such icon", "c"}});
    const std::vector<Gui::Widget*> rows = Rows(*panel);
    ASSERT_EQ(rows.size(), 6u);
    const Gui::Sprite* const expected[] = {&skin.getSprite("MissionSelect.LegendWindow.Icons.friend"),
                                           &skin.getSprite("GreenSprite"), &skin.getSprite("none")};
    for (size_t i = 0; i < 3; ++i) {
        auto* pBox = dynamic_cast<Gui::GenericContainer*>(rows[2 * i]);
        ASSERT_NE(pBox, nullptr);
        auto* pImage = dynamic_cast<Gui::Image*>(pBox->getChild(0));
        ASSERT_NE(pImage, nullptr);
        // Compares addresses: the image must point at the skin's own sprite, not at a copy that
        // looks the same.
        EXPECT_EQ(pImage->getSprite(), expected[i]) << i;
    }
}

TEST_F(LegendPanelTest, TheShippedLegendNamesSpritesOfTheSkin)
{
    // Without an argument the panel reads the shipped file.
    RefPtr<Gui::LegendPanel> panel = Gui::LegendPanel::create();
    const std::vector<Gui::Widget*> rows = Rows(*panel);
    ASSERT_GE(rows.size(), 2u);
    // Steps over the labels, which sit at the odd places.
    for (size_t i = 0; i < rows.size(); i += 2) {
        auto* pImage = dynamic_cast<Gui::Image*>(dynamic_cast<Gui::GenericContainer*>(rows[i])->getChild(0));
        ASSERT_NE(pImage, nullptr);
        // An icon name that the skin does not know ends up as "none", so this catches a wrong name
        // in the file and prints it.
        EXPECT_NE(pImage->getSprite(), &Gui::Skin::getInstance().getSprite("none")) << pImage->getBitmap().c_str();
    }
}

// The shipped legend on a board of the side panel's size, in the middle of
// the screen: its frame, rows and scroll bar draw inside the board and
// nothing around it, and a text too long for the board wraps left of the
// scroll bar.
TEST_F(LegendPanelTest, TheShippedLegendDrawsWithinItsBoardAndWrapsLongTexts)
{
    // The board covers 40 to 61 across and 30 to 54 down. With room on all four sides, anything
    // drawn too far out lands on the screen, where the pixel count can find it.
    constexpr float2 kBoard{21.0f, 24.0f}, kAt{40.0f, 30.0f};
    RefPtr<Gui::GenericContainer> screen = Gui::GenericContainer::create();
    screen->setSizeRequest(100.0f, 100.0f);
    RefPtr<Gui::LegendPanel> panel = Gui::LegendPanel::create(kBoard);
    screen->addChild(panel.Get(), kAt, 1.0f, false);
    ASSERT_NE(panel->window(), nullptr);

    const Gui::Rect board = panel->globalRect();
    const Gui::Rect window = panel->window()->globalRect();
    EXPECT_GE(window.left, board.left - 1e-4f);
    EXPECT_LE(window.right, board.right + 1e-4f);
    EXPECT_LE(window.bottom, board.bottom + 1e-4f);
    const float barLeft = panel->window()->vScrollBar()->globalRect().left;
    // Starting values that the first label replaces in either direction.
    float lowest = 1e9f, tallest = 0.0f;
    for (Gui::Widget* pRow : Rows(*panel))
        if (auto* pLabel = dynamic_cast<Gui::Label*>(pRow)) {
            EXPECT_LE(pLabel->globalRect().right, barLeft + 1e-4f) << pLabel->getText().c_str();
            lowest = std::min(lowest, pLabel->size().y);
            tallest = std::max(tallest, pLabel->size().y);
        }
    // A wrapped text has at least two lines and is about twice as high as a single one, so 1.5
    // separates the two cases with a margin.
    EXPECT_GT(tallest, 1.5f * lowest) << "the first row's text, longer than the board is wide, wraps";

    Begin();
    screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    int inside = 0, outside = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // Maps the middle of each pixel to the screen's 0 to 100 units. With a width of 800,
            // for example, pixel 0 lies at 0.0625.
            const float2 unit{(float(x) + 0.5f) * 100.0f / float(shown.width),
                              (float(y) + 0.5f) * 100.0f / float(shown.height)};
            // Counts any colour but black as drawn, which relies on the frame starting out black.
            const bool lit = shown.PixelRgb(x, y) != 0u;
            (board.ptIn(unit) ? inside : outside) += lit;
        }
    // Without this an empty picture would pass the check below.
    EXPECT_GT(inside, 20) << "the legend shows";
    EXPECT_EQ(outside, 0) << "and nothing of it lies beyond its board";
}

TEST_F(LegendPanelTest, TheLabelFramesTabSitsOnTheTopEdgeOneAndAHalfIn)
{
    RefPtr<Gui::GenericContainer> parent = Gui::GenericContainer::create();
    parent->setSizeRequest(100.0f, 100.0f);
    // The tab starts 1.5 to the right of the frame's left edge and is centred on its top edge: 1 +
    // 1.5 = 2.5 across, and 2 - 2.3 / 2 = 0.85 down to 3.15. The second frame gives 11.5 across
    // and 69 to 71 down in the same way.
    Gui::makeLabelFrame(*parent, {1.0f, 2.0f}, {95.5f, 57.0f}, {18.0f, 2.3f}, "KEYBOARD");
    Gui::makeLabelFrame(*parent, {10.0f, 70.0f}, {20.0f, 10.0f}, {4.0f, 2.0f}, "A caption far wider than its tab");
    // Each call adds two children to the parent itself, the frame and then its tab, so the second
    // tab is child 3.
    ASSERT_EQ(parent->getNumChilds(), 4u);
    Gui::Widget* pFrame = parent->getChild(0);
    auto* pTab = dynamic_cast<Gui::GenericContainer*>(parent->getChild(1));
    ASSERT_NE(pTab, nullptr);
    ExpectRect(pFrame->windowRect(), {1.0f, 2.0f, 96.5f, 59.0f});
    ExpectRect(pTab->windowRect(), {2.5f, 0.85f, 20.5f, 3.15f});
    ASSERT_EQ(pTab->getNumChilds(), 3u);
    auto* pBackground = dynamic_cast<Gui::Image*>(pTab->getChild(0));
    auto* pCaption = dynamic_cast<Gui::Label*>(pTab->getChild(1));
    ASSERT_NE(pBackground, nullptr);
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pBackground->getColor(), 0xFF324053u);
    EXPECT_TRUE(pBackground->ownsSprite());
    EXPECT_EQ(pCaption->getText(), StringA("KEYBOARD"));
    EXPECT_EQ(pCaption->getStyle(), StringA("NewMenu.FrameHeader"));

    // A wide caption stays centred on its tab and overflows both sides.
    auto* pNarrowTab = dynamic_cast<Gui::GenericContainer*>(parent->getChild(3));
    auto* pWide = dynamic_cast<Gui::Label*>(pNarrowTab->getChild(1));
    ASSERT_NE(pWide, nullptr);
    EXPECT_GT(pWide->size().x, 4.0f);
    // In a tab 4 wide the centre is at 2, so the left and right edges of a centred caption add up
    // to 4 however wide it is. One 10 wide would reach from -3 to 7.
    EXPECT_NEAR(pWide->windowRect().left + pWide->windowRect().right, 4.0f, 1e-3f);
    ExpectRect(pNarrowTab->windowRect(), {11.5f, 69.0f, 15.5f, 71.0f});
}

} // namespace
