// The list box: rows built from a data set, their odd, even, hovered and
// selected looks, the two selection signals, and the row double click.
#include "GuiTestSupport.h"

#include "gui/ListBox.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list box over a number of rows, each holding a widget 10 by 4. The signals are connected after
// the data is set, so the log starts empty. The handlers keep a pointer to this object, so it must
// not be copied or moved.
struct Rows {
    explicit Rows(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            widgets.push_back(guitest::SizedWidget(10, 4));
            data->addRecord(widgets.back().Get());
        }
        box->setSizeRequest(40, 20);
        box->setData(data.Get());
        box->signalSelect.connect([this] { log.push_back("select"); });
        box->signalSelectionChange.connect([this] { log.push_back("change"); });
    }
    // A row's look is read as the name of the bitmap on its background.
    StringA look(uint32_t row) const { return box->rowImage(row)->getBitmap(); }

    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    std::vector<RefPtr<Gui::Widget>> widgets;
    RefPtr<Gui::ListBox> box = Gui::ListBox::create();
    guitest::EventLog log;
};

} // namespace

TEST(ListBox, SelectionSignalsEveryCallAndChangesOnlyToARow)
{
    Rows rows(3);
    // Row 5 does not exist, so the selection becomes none. It was none already after setData, yet
    // the change is signalled.
    rows.box->setSelection(5);
    EXPECT_EQ(rows.box->getSelection(), -1);
    EXPECT_EQ(rows.log, (guitest::EventLog{"select", "change"}));

    rows.log.clear();
    rows.box->setSelection(1);
    // Selecting the same row twice signals the call but no change.
    rows.box->setSelection(1);
    EXPECT_EQ(rows.box->getSelection(), 1);
    EXPECT_EQ(rows.log, (guitest::EventLog{"select", "change", "select"}));

    // New data drops the selection.
    rows.log.clear();
    rows.box->setData(rows.data.Get());
    EXPECT_EQ(rows.box->getSelection(), -1);
    EXPECT_EQ(rows.log, (guitest::EventLog{"select", "change"}));
}

TEST(ListBox, RowsShowTheirLooksAndAnswerThePointer)
{
    Rows rows(4);
    // The skin has an odd row but no even one: even rows take the plain row.
    ASSERT_FALSE(Gui::Skin::getInstance().hasSprite("ListBox.EvenRow"));
    EXPECT_EQ(rows.look(0), StringA("ListBox.Row"));
    EXPECT_EQ(rows.look(1), StringA("ListBox.OddRow"));
    EXPECT_EQ(rows.look(2), StringA("ListBox.Row"));

    // Events go to the widget inside the row, and the row's background must answer. Hover and
    // selection are kept apart: a row with both has a look of its own, and falls back to the
    // selected one when the pointer leaves.
    rows.widgets[2]->send(Gui::WidgetEvent::MouseEnter);
    EXPECT_EQ(rows.look(2), StringA("ListBox.HighlightedRow"));
    rows.widgets[2]->send(Gui::WidgetEvent::LButtonPress);
    EXPECT_EQ(rows.box->getSelection(), 2);
    EXPECT_EQ(rows.look(2), StringA("ListBox.HighlightedSelectedRow"));
    rows.widgets[2]->send(Gui::WidgetEvent::MouseLeave);
    EXPECT_EQ(rows.look(2), StringA("ListBox.SelectedRow"));

    // The row's background answers as its widgets do.
    rows.box->rowImage(3)->send(Gui::WidgetEvent::LButtonPress);
    EXPECT_EQ(rows.box->getSelection(), 3);
    // Selecting row 3 gives row 2 its plain look back.
    EXPECT_EQ(rows.look(2), StringA("ListBox.Row"));

    std::vector<int32_t> doubleClicks;
    rows.box->signalRowDoubleClick.connect([&](int32_t row) { doubleClicks.push_back(row); });
    rows.widgets[1]->send(Gui::WidgetEvent::DoubleClick);
    EXPECT_EQ(doubleClicks, (std::vector<int32_t>{1}));
}

TEST(ListBox, RowsFillTheWindowsWidthAndScrollVertically)
{
    Rows rows(20);
    Gui::Window& window = *rows.box->getWindow();
    EXPECT_EQ(window.getHScrollPolicy(), Gui::Window::Never);
    EXPECT_EQ(window.getVScrollPolicy(), Gui::Window::Always);
    // Rows are as wide as the viewport, not as the 40 requested for the box.
    EXPECT_FLOAT_EQ(rows.box->rowImage(0)->size().x, window.viewport()->size().x);
    // Twenty rows of 4 make 80, and what the viewport cannot show of them is left to scroll.
    EXPECT_FLOAT_EQ(window.vScrollBar()->getRangeMax(), 80.0f - window.viewport()->size().y);
    EXPECT_EQ(rows.widgets[0]->parentContainer(), rows.box->getTable());
}
