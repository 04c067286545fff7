// The up-down box: its parts laid out from the stroke width and the buttons'
// natural width, stepping by buttons and wheel with the ends held, the
// selection switch, clearing, and refused indexes.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"

#include "gui/Skin.h"
#include "gui/UpDownBox.h"

#include <gtest/gtest.h>

namespace {

using Gui::UpDownBox;

// A skin without the box's parts, so that a button is as wide as its content.
class UpDownBoxTest : public ::testing::Test {
protected:
    // The skin is released first, so that one left by an earlier test does not stand in the way of
    // the file written here. TearDown releases it again to keep this bare skin out of later tests.
    void SetUp() override
    {
        Gui::Skin::release();
        m_data.Write("GUI/skin.xml", "<root><sprite><name>none</name></sprite></root>");
    }
    void TearDown() override { Gui::Skin::release(); }

    // A box 40 x 5 whose up button holds content 3 wide, with n entries.
    RefPtr<UpDownBox> Box(uint32_t n = 0)
    {
        RefPtr<UpDownBox> box = UpDownBox::create();
        box->upButton()->setChild(guitest::SizedWidget(3, 1).Get());
        box->setSizeRequest(40, 5);
        // The order matters: entries take the size of the display, so the box gets its size before
        // them, and the counter is connected last, so that it counts selections made by the test
        // alone.
        box->pushEntries(n);
        box->signalSelectEntry.connect([this] { ++m_selections; });
        return box;
    }

    testsupport::GameDataFolder m_data;
    int m_selections = 0;
};

TEST_F(UpDownBoxTest, PartsSitBesideTheButtonsWithinTheStroke)
{
    RefPtr<UpDownBox> box = UpDownBox::create();
    int chamberSignals = 0;
    box->signalChamberSizeChange.connect([&] { ++chamberSignals; });
    // The up button alone gets content, yet both buttons come out 3 wide: its natural width is
    // used for the pair.
    box->upButton()->setChild(guitest::SizedWidget(3, 1).Get());
    box->setSizeRequest(40, 5);
    EXPECT_EQ(chamberSignals, 0);

    struct Case {
        const char* part;
        Gui::Widget* widget;
        Gui::Rect rect;
    };
    // Worked from the right edge with a stroke of 0.3: the down button ends at 40 - 0.3 = 39.7 and
    // starts at 36.7, the up button starts at 33.7. The button frame begins one stroke further
    // left, at 33.4, where the display frame ends, and the display stays one stroke inside that,
    // ending at 33.1.
    const Case cases[] = {
        {"up", box->upButton(), {33.7f, 0.3f, 36.7f, 4.7f}},
        {"down", box->downButton(), {36.7f, 0.3f, 39.7f, 4.7f}},
        {"display", box->display(), {0.3f, 0.3f, 33.1f, 4.7f}},
        {"display frame", box->displayFrame(), {0.0f, 0.0f, 33.4f, 5.0f}},
        {"button frame", box->buttonFrame(), {33.4f, 0.0f, 40.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        guitest::ExpectRect(c.widget->windowRect(), c.rect);
    }

    // A wider stroke counts at the next layout only.
    box->setStrokeWidth(0.5f);
    EXPECT_FLOAT_EQ(box->upButton()->windowRect().left, 33.7f);
    // The new size brings the new stroke into effect: the buttons end at 49.5, the up button
    // starts at 43.5, the frames meet at 43 and the display ends at 42.5. That leaves the display
    // 42 wide and 4 high, the size the entry below must have.
    box->setSizeRequest(50, 5);
    guitest::ExpectRect(box->upButton()->windowRect(), {43.5f, 0.5f, 46.5f, 4.5f});
    guitest::ExpectRect(box->display()->windowRect(), {0.5f, 0.5f, 42.5f, 4.5f});

    // Entries come as large as the display is.
    box->pushEntries(1);
    EXPECT_FLOAT_EQ(box->getEntryCont(0)->size().x, 42.0f);
    EXPECT_FLOAT_EQ(box->getEntryCont(0)->size().y, 4.0f);
}

TEST_F(UpDownBoxTest, FamilyNamesTheButtonsFramesAndBackground)
{
    RefPtr<UpDownBox> box = Box();
    EXPECT_EQ(box->getFamily(), StringA("NewMenu.UpDownBox"));
    EXPECT_EQ(box->upButton()->getFamily(), StringA("NewMenu.UpDownBox.UpButton"));
    EXPECT_EQ(box->downButton()->getFamily(), StringA("NewMenu.UpDownBox.DownButton"));
    EXPECT_EQ(box->displayFrame()->getStrokeFamily(), StringA("NewMenu.UpDownBox.Stroke"));
    // The part names are built from the family plus a fixed suffix, so one call has to rename
    // every part.
    box->setFamily("Spinner");
    EXPECT_EQ(box->downButton()->getFamily(), StringA("Spinner.DownButton"));
    EXPECT_EQ(box->buttonFrame()->getStrokeFamily(), StringA("Spinner.Stroke"));
}

TEST_F(UpDownBoxTest, ButtonsAndWheelStepThroughTheEntriesAndStopAtTheEnds)
{
    struct Case {
        const char* name;
        uint32_t count;
        int32_t from; // -1 shows nothing
        int action;   // wheel steps, or kUp / kDown for a click
        int32_t expected;
        int signals;
    };
    // Far outside the wheel steps used in the table, so that a click is not mistaken for a turn of
    // the wheel.
    constexpr int kUp = 1000, kDown = 1001;
    // Forward on the wheel and the down button both raise the index. A turn is one move with one
    // signal, however many steps it has: from 3 by 3 would be 6 and is held at 4, and from 2 by -7
    // is held at 0. With nothing shown, any of these moves goes to entry 0 first, so three steps
    // from none do not reach entry 2. A move that ends where it began sends no signal.
    const Case cases[] = {
        {"wheel held at the last", 5, 3, 3, 4, 1},
        {"wheel from none", 5, -1, 3, 0, 1},
        {"wheel back held at the first", 5, 2, -7, 0, 1},
        {"wheel at the last", 5, 4, 1, 4, 0},
        {"wheel on no entries", 0, -1, 2, -1, 0},
        {"down from none", 3, -1, kDown, 0, 1},
        {"down", 3, 1, kDown, 2, 1},
        {"down at the last", 3, 2, kDown, 2, 0},
        {"up from none", 3, -1, kUp, 0, 1},
        {"up", 3, 2, kUp, 1, 1},
        {"up at the first", 3, 0, kUp, 0, 0},
        {"up on no entries", 0, -1, kUp, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<UpDownBox> box = Box(c.count);
        if (c.from >= 0) {
            ASSERT_TRUE(box->selEntry(uint32_t(c.from)));
        }
        // Choosing the starting entry may already have raised the counter.
        m_selections = 0;
        if (c.action == kUp)
            box->upButton()->signalClick.emit();
        else if (c.action == kDown)
            box->downButton()->signalClick.emit();
        else
            box->sendWheel(c.action);
        EXPECT_EQ(box->getCurentEntryIdx(), c.expected);
        EXPECT_EQ(m_selections, c.signals);
        // The display holds the current entry alone.
        ASSERT_EQ(box->display()->getNumChilds(), c.expected >= 0 ? 1u : 0u);
        if (c.expected >= 0) {
            EXPECT_EQ(box->display()->getChild(0), box->getEntryCont(uint32_t(c.expected)));
        }
    }
}

TEST_F(UpDownBoxTest, DisabledSelectionAndClearingLeaveTheDisplayAlone)
{
    RefPtr<UpDownBox> box = Box(3);
    ASSERT_TRUE(box->selEntry(1));
    Gui::GenericContainer* pEntry = box->getEntryCont(1);
    // The entry fills the display exactly, so its rectangle is the display's own.
    guitest::ExpectRect(pEntry->globalRect(), {0.3f, 0.3f, 33.1f, 4.7f});

    box->enableSelect(false);
    m_selections = 0;
    // With selection switched off, a valid index is still accepted with true, but neither the
    // index nor the display changes and no signal is sent. The wheel and the buttons are held back
    // in the same way.
    EXPECT_TRUE(box->selEntry(2));
    box->sendWheel(1);
    box->upButton()->signalClick.emit();
    EXPECT_EQ(box->getCurentEntryIdx(), 1);
    EXPECT_EQ(m_selections, 0);
    box->enableSelect(true);

    box->clearEntries();
    EXPECT_EQ(box->getEntriesCount(), 0u);
    EXPECT_EQ(box->getCurentEntryIdx(), -1);
    EXPECT_EQ(box->display()->getNumChilds(), 0u);
    // New entries after a clear are not shown by themselves: the index stays at -1 and the display
    // empty until one is selected.
    EXPECT_EQ(box->pushEntries(2), 0u);
    EXPECT_EQ(box->display()->getNumChilds(), 0u);
    EXPECT_EQ(box->getCurentEntryIdx(), -1);
    EXPECT_TRUE(box->selEntry(1));
    EXPECT_EQ(box->display()->getNumChilds(), 1u);
}

TEST_F(UpDownBoxTest, IndexesPastTheEntriesAreRefusedAndLogged)
{
    testsupport::LogCapture log;
    RefPtr<UpDownBox> box = Box(5);
    ASSERT_TRUE(box->selEntry(2));
    m_selections = 0;
    // With 5 entries the last index is 4, so 5 is the first one refused. 0xFFFFFFFF is what -1
    // becomes as an unsigned number; it must be refused as too large and not be taken for "nothing
    // shown", and the log prints it as 4294967295.
    for (uint32_t index : {5u, 6u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(box->selEntry(index));
        EXPECT_EQ(box->getEntryCont(index), nullptr);
    }
    // A refused index leaves the earlier selection, its display and the signal count as they were.
    EXPECT_EQ(box->getCurentEntryIdx(), 2);
    EXPECT_EQ(box->display()->getChild(0), box->getEntryCont(2));
    EXPECT_EQ(m_selections, 0);
    EXPECT_TRUE(log.Contains("Up-down entry 5 refused: the box has 5"));
    EXPECT_TRUE(log.Contains("No up-down entry 4294967295 of 5"));

    // In an empty box even index 0 lies past the end.
    RefPtr<UpDownBox> empty = Box(0);
    EXPECT_FALSE(empty->selEntry(0));
    EXPECT_EQ(empty->getEntryCont(0), nullptr);
}

} // namespace
