// The drop box: the list's height as entries are pushed and when it opens,
// opening on a modal layer below the box, closing by a selection or a press
// outside the list, the wheel, dropping switched off, and the box made from
// a layout file's class name.
#include "GuiTestSupport.h"
#include "ModalLayers.h"

#include "LogCapture.h"

#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/ListContainer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Gui::DropBox;

// A box 40 x 5 at (10, 10) on a screen, the list at most 50 high.
class DropBoxes : public ::testing::Test {
protected:
    // Table tests also call this by hand for each case, to swap in a fresh screen and box. It
    // leaves m_selections as it was, so a test that counts signals per case must zero the counter
    // itself.
    void SetUp() override
    {
        m_screen = Gui::GenericContainer::create();
        m_screen->setSizeRequest(100.0f, 100.0f);
        m_box = DropBox::create();
        m_screen->addChild(m_box.Get(), {10.0f, 10.0f}, 0.0f, false);
        m_box->setSizeRequest(40.0f, 5.0f);
        m_box->setLBMaxHeight(50.0f);
        m_box->signalSelectEntry.connect([this] { ++m_selections; });
    }

    // The input root is looked up for each event, not kept, because a press can open or close the
    // modal layer and the release must then go to the new root. The cursor stub is set along with
    // the mouse move so that both report the same point.
    void Send(float2 at, Gui::WidgetEvent event)
    {
        m_cursor.position = at;
        RefPtr<Gui::Widget> root = m_modal.inputRoot(*m_screen);
        root->sendMouseMove(at.x, at.y);
        root->send(event);
    }
    void Press(float2 at) { Send(at, Gui::WidgetEvent::LButtonPress); }
    void Release(float2 at) { Send(at, Gui::WidgetEvent::LButtonRelease); }
    void Click(float2 at)
    {
        Press(at);
        Release(at);
    }
    // Wheel steps go straight to the screen, not through the modal input root, so this suits a
    // closed list. The cursor is put over the header first, since the header is the wheel's
    // target.
    void Wheel(int32_t steps)
    {
        m_cursor.position = m_box->getHeader()->globalRect().center();
        m_screen->sendWheel(steps);
    }
    // Entries go in one push at a time, so the list's height request is worked out again after
    // each one. Three of 5 with the stroke of 0.4 end at 15.8.
    void Fill(uint32_t entries, float height)
    {
        for (uint32_t i = 0; i < entries; ++i)
            m_box->pushEntries(1, height);
    }
    float2 HeaderPoint() const { return m_box->getHeader()->globalRect().center(); }
    float2 EntryPoint(uint32_t index) const { return m_box->getEntryCont(index)->globalRect().center(); }
    float ListHeightRequest() const { return m_box->getList()->getSizeRequest().y; }

    guitest::CursorStub m_cursor;
    // Declared before the screen and the box, so it is destroyed after them. Some tests end with
    // the list still open, and the box must then find the layers alive when it goes.
    guitest::ModalLayers m_modal;
    RefPtr<Gui::GenericContainer> m_screen;
    RefPtr<DropBox> m_box;
    int m_selections = 0;
};

TEST_F(DropBoxes, PushedEntriesSizeTheListForEveryEntryWithinTheLimits)
{
    struct Case {
        const char* what;
        float minHeight, maxHeight, stroke;
        std::vector<std::pair<uint32_t, float>> pushes; // count, entry height
        std::vector<float> requested;                   // after each push
    };
    // The request is the sum of the entry heights plus twice the stroke, held within the limits.
    // Three entries of 5 with a stroke of 0.5 ask for 3 * 5 + 2 * 0.5 = 16, which a maximum of 12
    // cuts to 12, while one entry's 6 is raised to a minimum of 14. An entry height of -1 takes
    // the header's 5, giving 5.8.
    const Case cases[] = {
        {"three at once on an empty box: three entries' height", 0, 50, 0.4f, {{3, 5}}, {15.8f}},
        {"one at a time", 0, 30, 0.5f, {{1, 5}, {1, 5}, {1, 5}}, {6, 11, 16}},
        {"a second batch adds its entries", 0, 50, 0.5f, {{2, 4}, {2, 4}}, {9, 17}},
        {"cut at the maximum", 0, 12, 0.5f, {{1, 5}, {1, 5}, {1, 5}}, {6, 11, 12}},
        {"raised to the minimum", 14, 30, 0.5f, {{1, 5}, {1, 5}, {1, 5}}, {14, 14, 16}},
        {"limits left at 0 give no height", 0, 0, 0.5f, {{1, 5}, {1, 5}}, {0, 0}},
        {"no height given: the header's", 0, 50, 0.4f, {{1, -1}}, {5.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        m_box->setLBMinHeight(c.minHeight);
        m_box->setLBMaxHeight(c.maxHeight);
        m_box->setStrokeWidth(c.stroke);
        uint32_t expectedFirst = 0;
        for (size_t i = 0; i < c.pushes.size(); ++i) {
            // A push returns the index of its first new entry, which equals the count before the
            // push: batches of 2 and 2 return 0 and then 2.
            EXPECT_EQ(m_box->pushEntries(c.pushes[i].first, c.pushes[i].second), int32_t(expectedFirst));
            expectedFirst += c.pushes[i].first;
            EXPECT_EQ(m_box->getEntriesCount(), expectedFirst);
            EXPECT_FLOAT_EQ(ListHeightRequest(), c.requested[i]) << "push " << i;
        }
    }
    // The header gave its height to the entry.
    EXPECT_FLOAT_EQ(m_box->getEntryCont(0)->size().y, 5.0f);
}

TEST_F(DropBoxes, OpensBelowTheBoxOnAModalLayerAndAPressOutsideTheListClosesIt)
{
    Fill(3, 5.0f);
    ASSERT_FLOAT_EQ(ListHeightRequest(), 15.8f);
    EXPECT_FALSE(m_box->isOpen());

    Click(HeaderPoint());
    ASSERT_TRUE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 1u);
    // The list hangs from the box's bottom edge at 10 + 5 = 15 and comes out 0.4 wider than the
    // box, so its corners are (10, 15) and (50.4, 30.8).
    guitest::ExpectRect(m_box->getList()->globalRect(), {10.0f, 15.0f, 10.0f + 40.4f, 15.0f + 15.8f});

    // A press in the list is the list's, and a release away from the entries
    // selects nothing.
    Press(EntryPoint(0));
    EXPECT_TRUE(m_box->isOpen());
    Release({80.0f, 80.0f});
    EXPECT_TRUE(m_box->isOpen());

    // The press alone closes the list, with no release needed.
    Press({80.0f, 80.0f});
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 0u);

    // Opened by the button, closed by a second press on the box: the layer
    // covers it, so the press lands outside the list and does not reopen it.
    Click(m_box->getDropButton()->globalRect().center());
    ASSERT_TRUE(m_box->isOpen());
    Click(HeaderPoint());
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 0u);
    // Opening and closing twice without a release over an entry must leave the selection and its
    // signal untouched.
    EXPECT_EQ(m_selections, 0);
    EXPECT_EQ(m_box->getCurentEntryIdx(), -1);
}

TEST_F(DropBoxes, ASelectionClosesTheListAndIsSignalledOnce)
{
    Fill(3, 5.0f);
    int listSignals = 0;
    // The list has a select signal of its own, counted apart from the box's, so that a doubled or
    // lost forward from one to the other shows up.
    m_box->getList()->signalSelectEntry.connect([&listSignals] { ++listSignals; });
    Click(HeaderPoint());
    ASSERT_TRUE(m_box->isOpen());

    // The press on an entry leaves the list open, so it is the release over the same entry that
    // selects and closes.
    Click(EntryPoint(1));
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 0u);
    EXPECT_EQ(m_box->getCurentEntryIdx(), 1);
    EXPECT_EQ(listSignals, 1);
    EXPECT_EQ(m_selections, 1);
}

// The limits act as alternatives: a height over the maximum becomes the maximum and the minimum is
// not looked at afterwards. With a minimum of 15, a request of 15.8 under a maximum of 10 opens at
// 10. A request already kept to 8 is not over its maximum of 8, so the minimum applies and the
// list opens at 15, above the maximum.
TEST_F(DropBoxes, OpenListHeightIsCutAtTheMaximumBeforeTheMinimumIsTested)
{
    struct Case {
        const char* what;
        float maxWhileFilling;
        float maxWhenOpened;
        bool adjust;
        float opened;
    };
    // Three entries of 5 with strokes of 0.4 are 15 high; pushed one at a
    // time under a large maximum the list asks for 15.8.
    const Case cases[] = {
        {"as pushed", 50, 50, false, 15.8f},
        {"cut at a smaller maximum", 50, 10, false, 10},
        {"adjusted: the entries' height over a list kept short", 8, 8, true, 15},
        {"adjusted, but taller than the maximum: the maximum", 50, 10, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        m_box->setLBMaxHeight(c.maxWhileFilling);
        Fill(3, 5.0f);
        m_box->setLBMaxHeight(c.maxWhenOpened);
        if (c.adjust) {
            m_box->adjustListHeight();
            // Adjusting works through the minimum: it becomes the bare entry heights, 3 * 5 = 15,
            // without the strokes.
            EXPECT_FLOAT_EQ(m_box->getLBMinHeight(), 15.0f);
        }
        Click(HeaderPoint());
        ASSERT_TRUE(m_box->isOpen());
        EXPECT_FLOAT_EQ(m_box->getList()->size().y, c.opened);
        // Closes the list, so that the next case starts without this one's layer.
        Press({80.0f, 80.0f});
    }
}

TEST_F(DropBoxes, TheWheelSelectsWithinTheEntriesAndSignalsOnlyAChange)
{
    struct Case {
        int32_t selected; // -1 for none
        int32_t steps;
        int32_t expected;
        int signals;
    };
    // The target is the selected index plus the steps, held to 0..3. From no selection, -1 - 3 =
    // -4 becomes 0 and still signals, since -1 to 0 is a change, while 3 + 1 is held at 3 and
    // signals nothing.
    const Case cases[] = {
        {-1, 1, 0, 1}, {-1, -3, 0, 1}, {3, 1, 3, 0}, {1, -1, 0, 1}, {0, 10, 3, 1}, {2, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " by " << c.steps);
        SetUp();
        Fill(4, 5.0f);
        if (c.selected >= 0)
            m_box->selEntry(uint32_t(c.selected));
        // Drops the counts of earlier cases and of the selEntry call above, leaving only what the
        // wheel signals.
        m_selections = 0;
        Wheel(c.steps);
        EXPECT_EQ(m_box->getCurentEntryIdx(), c.expected);
        EXPECT_EQ(m_selections, c.signals);
    }
    // Without entries the wheel does nothing.
    SetUp();
    Wheel(1);
    EXPECT_EQ(m_box->getCurentEntryIdx(), -1);
}

TEST_F(DropBoxes, WithDroppingOffTheButtonHidesAndTheHeaderIgnoresPresses)
{
    Fill(2, 5.0f);
    // Kept to prove that switching dropping on again restores the exact width the header had
    // beside the button.
    const float enabledWidth = m_box->getHeader()->size().x;
    m_box->setDropEnabled(false);
    EXPECT_FALSE(m_box->getDropButton()->visibleFlag());
    EXPECT_GT(m_box->getHeader()->size().x, enabledWidth);
    Click(HeaderPoint());
    EXPECT_FALSE(m_box->isOpen());

    m_box->setDropEnabled(true);
    EXPECT_TRUE(m_box->getDropButton()->visibleFlag());
    EXPECT_FLOAT_EQ(m_box->getHeader()->size().x, enabledWidth);
    Click(HeaderPoint());
    EXPECT_TRUE(m_box->isOpen());
}

TEST_F(DropBoxes, ABoxGoneWhileOpenLeavesNoLayerBehind)
{
    Fill(2, 5.0f);
    Click(HeaderPoint());
    ASSERT_EQ(m_modal.shown(), 1u);
    // The test's own reference goes first, then the screen that has the box as its child. The open
    // layer has to disappear with them, without any closing press.
    m_box = nullptr;
    m_screen = nullptr;
    EXPECT_EQ(m_modal.shown(), 0u);
}

TEST_F(DropBoxes, RefusedValuesAndIndexesChangeNothing)
{
    testsupport::LogCapture log;
    Fill(2, 5.0f);
    m_box->setStrokeWidth(-1.0f);
    m_box->setLBMinHeight(-1.0f);
    m_box->setLBMaxHeight(-1.0f);
    // The values expected are the default stroke of 0.4, the untouched minimum of 0 and the 50
    // from SetUp, so a negative argument is dropped and not clamped to 0.
    EXPECT_FLOAT_EQ(m_box->getStrokeWidth(), 0.4f);
    EXPECT_FLOAT_EQ(m_box->getLBMinHeight(), 0.0f);
    EXPECT_FLOAT_EQ(m_box->getLBMaxHeight(), 50.0f);
    // With two entries, index 2 is the first one past the end. The lookup gives null and logs the
    // index with the count, so callers have to check the result.
    EXPECT_EQ(m_box->getEntryCont(2), nullptr);
    EXPECT_TRUE(log.Contains("No list entry 2 of 2"));
    m_box->selEntry(5);
    EXPECT_EQ(m_box->getCurentEntryIdx(), -1);
    EXPECT_EQ(m_selections, 0);
}

TEST(DropBox, ALayoutFileMakesOneByItsClassName)
{
    RefPtr<Gui::Widget> widget = Gui::createWidgetByClass("Gui__DropBox");
    // The factory hands back a plain widget, so the cast is what proves the class. The raw pointer
    // is good only while the RefPtr above holds the widget.
    auto* pBox = dynamic_cast<DropBox*>(widget.Get());
    ASSERT_NE(pBox, nullptr);
    EXPECT_STREQ(pBox->getFamily().c_str(), "NewMenu.DropBox");
    EXPECT_STREQ(pBox->getList()->getFamily().c_str(), "NewMenu.DropBox.ListControl");
    EXPECT_STREQ(pBox->getDropButton()->getFamily().c_str(), "NewMenu.DropBox.DropButton");
    EXPECT_FALSE(pBox->isOpen());
    EXPECT_EQ(pBox->getCurentEntryIdx(), -1);
}

} // namespace
