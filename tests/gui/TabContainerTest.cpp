// The tab container: one tab down and its page alone in the body through
// every click, the layout of pages, body and tab row, the skin names the
// tab pictures take, and indexes from scripts outside the tabs.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"

#include "gui/Image.h"
#include "gui/Skin.h"
#include "gui/TabContainer.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::TabContainer;

// Drives a TabContainer through its public calls and simulated clicks, then checks the widget tree
// it built, without drawing anything. The fixture puts in a skin with no tab parts, so positions
// follow from the numbers a test sets. A test picks a tab count, asks for a size where positions
// matter, acts, and reads back pictures, rectangles or log lines. Click depends on that layout,
// because it aims at a button's laid-out rectangle. The skin is shared between tests, so it is
// dropped before and after each one.
const char* const kUp = "NewMenu.TabControl.TabButton.BgImage";
const char* const kDown = "NewMenu.TabControl.TabButton.Down.BgImage";

// The container's own children, in the order it adds them.
enum Part : uint32_t { Background = 0, Frame = 1, Body = 2, Row = 3 };

class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sprites without size, so the buttons are exactly as tall as asked.
        Gui::Skin::release();
        m_data.Write("GUI/skin.xml", "<root><sprite><name>none</name></sprite></root>");
        // Created after the skin file is written, so that whatever it looks up in the skin comes
        // from that file.
        m_tabs = TabContainer::create();
        m_tabs->setTabButtonSize(12.0f, 4.0f);
    }
    // Tabs first, then the size that lays them out.
    void Build(uint32_t count)
    {
        m_tabs->setTabCount(count);
        m_tabs->setSizeRequest(80.0f, 60.0f);
    }
    void TearDown() override
    {
        // The container goes before the skin, and both go while m_data still exists, since members
        // are destroyed after TearDown.
        m_tabs = nullptr;
        Gui::Skin::release();
    }

    // getChild counts in the order the children were added, so Part's values must follow that
    // order. A shifted value would hand the wrong widget to the unchecked casts in Container and
    // TabImage.
    Gui::Widget& Child(Part part) { return *m_tabs->getChild(part); }
    Gui::Container& Container(Part part) { return static_cast<Gui::Container&>(Child(part)); }
    Gui::Image& TabImage(uint32_t tab)
    {
        // The holder carries the image, the label and the button.
        auto& holder = static_cast<Gui::Container&>(*Container(Row).getChild(tab));
        return static_cast<Gui::Image&>(*holder.getChild(0));
    }
    void Click(uint32_t tab)
    {
        // Press and release carry no position, so the pointer has to be on the button first, both
        // in the cursor stub and through sendMouseMove. After Build(3) tab 0 spans 21.7 to 33.7
        // across and 0 to 4 down, so the click lands at (27.7, 2).
        const Gui::Rect button = m_tabs->getTabButton(int32_t(tab))->globalRect();
        m_cursor.position = {(button.left + button.right) * 0.5f, (button.top + button.bottom) * 0.5f};
        m_tabs->sendMouseMove(m_cursor.position.x, m_cursor.position.y);
        m_tabs->send(Gui::WidgetEvent::LButtonPress);
        m_tabs->send(Gui::WidgetEvent::LButtonRelease);
    }
    // Exactly the tab's button is down with the down picture, and its page
    // alone lies in the body.
    void ExpectShown(uint32_t shown)
    {
        EXPECT_EQ(m_tabs->getCurrentTab(), int32_t(shown));
        // Must hold before child 0 may be asked for below. A failure leaves this helper but not
        // the calling test, which goes on.
        ASSERT_EQ(Container(Body).getNumChilds(), 1u);
        EXPECT_EQ(Container(Body).getChild(0), m_tabs->getTabBody(int32_t(shown)));
        for (uint32_t i = 0; i < m_tabs->getTabCount(); ++i) {
            SCOPED_TRACE("tab " + std::to_string(i));
            Gui::GenericContainer& page = *m_tabs->getTabBody(int32_t(i));
            EXPECT_EQ(m_tabs->getTabButton(int32_t(i))->isDown(), i == shown);
            EXPECT_EQ(TabImage(i).getBitmap(), i == shown ? kDown : kUp);
            EXPECT_EQ(page.parentContainer() != nullptr, i == shown) << "pages not shown belong to nothing";
            if (i == shown) {
                EXPECT_TRUE(page.visibleFlag());
            }
        }
    }

    testsupport::GameDataFolder m_data;
    guitest::CursorStub m_cursor;
    RefPtr<TabContainer> m_tabs;
};

TEST_F(Tabs, ExactlyTheLastClickedTabIsDownAndShowsItsPage)
{
    Build(3);
    {
        SCOPED_TRACE("after setTabCount");
        // Nothing has been clicked yet: setting a count selects tab 0 by itself.
        ExpectShown(0);
    }
    EXPECT_EQ(m_tabs->getFamily(), "NewMenu.TabControl");
    // Clicking the shown tab flips it up first; it stays down.
    for (const uint32_t tab : {2u, 2u, 1u, 0u}) {
        SCOPED_TRACE("click on tab " + std::to_string(tab));
        Click(tab);
        ExpectShown(tab);
    }
}

TEST_F(Tabs, NoTabsLeaveNoPageAndTheSkinAsItWas)
{
    m_tabs->setTabCount(3);
    // This reference keeps the page alive after the container drops it, so its parent and count
    // can still be read. A count of 1 then means that this variable is the sole owner.
    RefPtr<Gui::GenericContainer> page = m_tabs->getTabBody(0);
    page->addChild(guitest::SizedWidget(5, 5).Get(), {1, 1}, 0, false);
    // A marker name that the default family does not produce. It has to survive setTabCount(0) and
    // be overwritten by setTabCount(2) further down.
    m_tabs->resetBgImage("Elsewhere");

    m_tabs->setTabCount(0);
    EXPECT_EQ(m_tabs->getTabCount(), 0u);
    EXPECT_EQ(Container(Row).getNumChilds(), 0u);
    EXPECT_EQ(Container(Body).getNumChilds(), 0u);
    EXPECT_FALSE(page->parentContainer());
    EXPECT_EQ(page->GetRefCount(), 1) << "the container let go of the page it showed";
    EXPECT_EQ(static_cast<Gui::Image&>(Child(Background)).getBitmap(), "Elsewhere") << "no skin applied";

    m_tabs->setTabCount(2);
    ExpectShown(0);
    EXPECT_EQ(static_cast<Gui::Image&>(Child(Background)).getBitmap(), "NewMenu.TabControl.BgImage");
}

TEST_F(Tabs, PagesFillTheAreaUnderTheTabsAndTheRowFollowsItsShift)
{
    Build(3);
    for (uint32_t i = 0; i < 3; ++i) {
        // The default stroke of 0.3 comes off both sides and the bottom, the tab height off the
        // top: 80 - 2 * 0.3 = 79.4 and 60 - 4 - 0.3 = 55.7.
        const float2 request = m_tabs->getTabBody(int32_t(i))->getSizeRequest();
        EXPECT_FLOAT_EQ(request.x, 79.4f);
        EXPECT_FLOAT_EQ(request.y, 55.7f);
    }
    guitest::ExpectRect(Child(Body).windowRect(), {0.3f, 4.0f, 79.7f, 59.7f});
    // Frame and background start one stroke above the body, at 4 - 0.3 = 3.7, and so overlap the
    // lowest 0.3 of the tab row.
    guitest::ExpectRect(Child(Frame).windowRect(), {0.0f, 3.7f, 80.0f, 60.0f});
    guitest::ExpectRect(Child(Background).windowRect(), {0.0f, 3.7f, 80.0f, 60.0f});

    // Three tabs 12 wide, each padded 0.2 after, centred at the top.
    const float rowWidth = 3 * 12.2f;
    // The pad after the last tab counts too: 3 * 12.2 = 36.6, so the row runs from 21.7 to 58.3
    // while the last button ends at 58.1.
    guitest::ExpectRect(Child(Row).windowRect(), {40.0f - rowWidth / 2, 0.0f, 40.0f + rowWidth / 2, 4.0f});
    for (uint32_t i = 0; i < 3; ++i) {
        const Gui::Rect tab = m_tabs->getTabButton(int32_t(i))->globalRect();
        EXPECT_NEAR(tab.left, 40.0f - rowWidth / 2 + float(i) * 12.2f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(tab.width(), 12.0f);
        EXPECT_FLOAT_EQ(tab.height(), 4.0f);
    }

    // Pads take effect at the next layout; a shifted row stays put.
    m_tabs->setHeaderShift(5.0f);
    m_tabs->setTabButtonPad(1.0f);
    m_tabs->setSizeRequest(90.0f, 60.0f);
    // Centring would put the row, now 39 wide, at (90 - 39) / 2 = 25.5. The shift replaces that
    // position and is not added to it.
    EXPECT_FLOAT_EQ(Child(Row).windowRect().left, 5.0f);
    EXPECT_FLOAT_EQ(Child(Row).windowRect().width(), 3 * 13.0f);
    EXPECT_FLOAT_EQ(m_tabs->getTabBody(1)->getSizeRequest().x, 89.4f);
}

TEST_F(Tabs, TabPicturesFollowTheirNamesAndAnEmptyNameKeepsOne)
{
    m_tabs->setTabCount(2);
    // The first name is for tabs that are up, the second for the one that is down. Tab 0 is down
    // after setTabCount, so Lit shows on it alone, and Dim later shows on tab 1 alone.
    m_tabs->resetTabBgImage("", "Lit");
    EXPECT_EQ(TabImage(0).getBitmap(), "Lit");
    EXPECT_EQ(TabImage(1).getBitmap(), kUp);
    m_tabs->resetTabBgImage("Dim", "");
    EXPECT_EQ(TabImage(0).getBitmap(), "Lit");
    EXPECT_EQ(TabImage(1).getBitmap(), "Dim");

    // A new family rebuilds both picture names, overwriting Lit and Dim, and is passed on to the
    // buttons and the frame's stroke with a suffix for each.
    m_tabs->setFamily("Blue");
    EXPECT_EQ(m_tabs->getTabButton(0)->getFamily(), "Blue.TabButton");
    EXPECT_EQ(TabImage(0).getBitmap(), "Blue.TabButton.Down.BgImage");
    EXPECT_EQ(TabImage(1).getBitmap(), "Blue.TabButton.BgImage");
    EXPECT_EQ(Container(Frame).getStrokeFamily(), "Blue.Stroke");
}

TEST_F(Tabs, IndexesOutsideTheTabsAreReportedAndChangeNothing)
{
    for (const uint32_t count : {0u, 3u}) {
        m_tabs->setTabCount(count);
        for (uint32_t i = 0; i < count; ++i)
            m_tabs->setTabLabel(int32_t(i), ("tab " + std::to_string(i)).c_str());
        // The middle index is the first one past the end: 0 when there are no tabs, 3 when there
        // are three.
        for (const int32_t index : {-1, int32_t(count), 100}) {
            SCOPED_TRACE("index " + std::to_string(index) + " of " + std::to_string(count));
            // A new capture for each index, so the four lines counted below belong to these four
            // calls: button, body, label read and label write.
            testsupport::LogCapture log;
            EXPECT_FALSE(m_tabs->getTabButton(index));
            EXPECT_FALSE(m_tabs->getTabBody(index));
            EXPECT_TRUE(m_tabs->getTabLabel(index).IsEmpty());
            m_tabs->setTabLabel(index, "stray");
            EXPECT_EQ(log.Lines().size(), 4u) << "each call reports its index";
            EXPECT_TRUE(log.Contains("tab " + std::to_string(index) + " asked"));
            // The stray label must not land on a real tab, as it would if the index were clamped
            // to the first or last one.
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(m_tabs->getTabLabel(int32_t(i)), ("tab " + std::to_string(i)).c_str());
        }
    }
}

} // namespace
