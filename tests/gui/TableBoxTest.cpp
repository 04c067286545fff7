// The table box: header cells, column frames and row cells laid out from the
// columns' fractions of the row width, labels centred in their cells, rows
// selected, disabled and highlighted through the list, a click on a cell
// picking its row, and refused indexes.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"

#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/TableBox.h"

#include <gtest/gtest.h>

namespace {

using Gui::TableBox;

// Checks a TableBox by its numbers and picture names: the rectangles it lays out, the pictures its
// rows take in the list inside it, and its answers to bad indexes. Table() builds the same 50 x 30
// table for the tests, and its list stroke and the scroll bar's room decide the expected
// coordinates. New columns or a new header height reach the rectangles at the next layout, so a
// test that changes them asks for a different size before it measures. Rows come from pushRows and
// are then reached through the cell and list accessors.
const char* const kTableEntry = "NewMenu.TableControl.ListControl.Entry.BgImage";
const char* const kTableHighlight = "NewMenu.TableControl.ListControl.Entry.HighlightImage";
const char* const kTableSelected = "NewMenu.TableControl.ListControl.Entry.SelImage";

// A skin without the table's parts: no frame takes room.
class TableBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skin outlives a single test. One left loaded by an earlier test could have frames
        // that take room and shift the expected coordinates.
        Gui::Skin::release();
        m_data.Write("GUI/skin.xml", "<root><sprite><name>none</name></sprite></root>");
    }
    // The tables are local to the tests and already gone by now, so just the skin is left to drop.
    void TearDown() override { Gui::Skin::release(); }

    // A table 50 x 30 with a header 3 high, a list stroke of 0.75 (so that
    // with the bar's room of 1.3 the rows are 47.2 wide) and two halves.
    static RefPtr<TableBox> Table()
    {
        RefPtr<TableBox> table = TableBox::create();
        table->setStrokeWidth(0.75f);
        table->setHeaderHeight(3);
        table->initColumns({0.5f, 0.5f});
        // The size comes last because it lays the table out, and by then stroke, header height and
        // columns must be known.
        table->setSizeRequest(50, 30);
        return table;
    }
    static StringA RowLook(const TableBox& table, uint32_t row)
    {
        // A row's state can be read from its background picture, which the tests compare with the
        // three names above. The entry is used unchecked, so the row must exist.
        return table.getList()->entryAt(row)->background->getBitmap();
    }

    testsupport::GameDataFolder m_data;
};

TEST_F(TableBoxTest, ColumnsShareTheRowWidthLeftBesideTheScrollBar)
{
    RefPtr<TableBox> table = Table();
    int chamberSignals = 0;
    // Connected after Table() has done the first layout, so what counts is this test's own work:
    // pushing rows, changing the header height and resizing must not fire it.
    table->signalChamberSizeChange.connect([&] { ++chamberSignals; });
    // An ASSERT because the widths below rest on it: 50 - 2 * 0.75 - 1.3 = 47.2 for the rows, half
    // of that, 23.6, for a column, and the remaining 2.8 for the scroll corner.
    ASSERT_NEAR(table->getList()->getScrollDefWidth(), 1.3f, 1e-5f);

    struct Case {
        const char* part;
        Gui::Widget* widget;
        Gui::Rect rect;
    };
    const Case cases[] = {
        {"header cell 0", table->getHeaderCell(0), {0.0f, 0.0f, 23.6f, 3.0f}},
        {"header cell 1", table->getHeaderCell(1), {23.6f, 0.0f, 47.2f, 3.0f}},
        {"column frame 0", table->getColumnFrame(0), {0.0f, 3.0f, 23.6f, 30.0f}},
        {"column frame 1", table->getColumnFrame(1), {23.6f, 3.0f, 47.2f, 30.0f}},
        {"scroll corner", table->getScrollCorner(), {47.2f, 0.0f, 50.0f, 3.0f}},
        {"header image", table->getHeaderImage(), {0.0f, 0.0f, 50.0f, 3.0f}},
        {"list", table->getList(), {0.0f, 3.0f, 50.0f, 30.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        guitest::ExpectRect(c.widget->windowRect(), c.rect);
    }

    // Row cells keep the list's stroke from the column's sides.
    EXPECT_EQ(table->pushRows(2, 4), 0);
    EXPECT_EQ(table->getRowCount(), 2u);
    for (uint32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // Cell rectangles are relative to their row, hence top 0 in both rows. Column 0 runs from
        // 0.75 to 23.6 - 0.75 = 22.85, column 1 from 23.6 + 0.75 = 24.35 to 47.2 - 0.75 = 46.45.
        guitest::ExpectRect(table->getEntryCont(row, 0)->windowRect(), {0.75f, 0.0f, 22.85f, 4.0f});
        guitest::ExpectRect(table->getEntryCont(row, 1)->windowRect(), {24.35f, 0.0f, 46.45f, 4.0f});
    }
    // pushRows answers with the index of the first row it added: 0 for the two rows above, 2 for
    // this one.
    EXPECT_EQ(table->pushRows(1, 4), 2);

    // A taller header counts at the next layout; a negative one is ignored.
    table->setHeaderHeight(5);
    table->setHeaderHeight(-1);
    EXPECT_FLOAT_EQ(table->getHeaderHeight(), 5.0f);
    // The new height brings on a layout and leaves the widths alone: the frame's top moves to 5
    // while its sides stay.
    table->setSizeRequest(50, 40);
    guitest::ExpectRect(table->getColumnFrame(1)->windowRect(), {23.6f, 5.0f, 47.2f, 40.0f});
    EXPECT_EQ(chamberSignals, 0);
}

TEST_F(TableBoxTest, NewColumnsReplaceTheOldAndLabelsSitCentredInTheHeaderFont)
{
    RefPtr<TableBox> table = Table();
    // The parent is remembered because initColumns replaces the header cells themselves.
    Gui::Container* pBody = table->getHeaderCell(0)->parentContainer();
    const uint32_t before = pBody->getNumChilds();
    table->initColumns({0.25f, 0.25f, 0.5f});
    EXPECT_EQ(table->getColCount(), 3u);
    // A column has two widgets in this parent, so going from two columns to three adds 2. Old
    // columns left behind would make it 6.
    EXPECT_EQ(pBody->getNumChilds(), before + 2);
    // One unit taller brings on a layout at the same row width of 47.2. The third column then
    // starts at (0.25 + 0.25) * 47.2 = 23.6 and is just as wide.
    table->setSizeRequest(50, 31);
    EXPECT_FLOAT_EQ(table->getHeaderCell(2)->windowRect().left, 23.6f);
    EXPECT_FLOAT_EQ(table->getHeaderCell(2)->size().x, 23.6f);

    ASSERT_TRUE(table->setColLabel(1, "Ping"));
    EXPECT_EQ(table->getColLabel(1), StringA("Ping"));
    Gui::GenericContainer& cell = *table->getHeaderCell(1);
    ASSERT_EQ(cell.getNumChilds(), 1u);
    auto* pLabel = dynamic_cast<Gui::Label*>(cell.getChild(0));
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->getStyle(), StringA("NewMenu.TableControl.Header.Font"));
    // The label lies over its cell, and a pickable one would take the mouse in the cell's place.
    EXPECT_FALSE(pLabel->isPickable());
    const Gui::Rect r = pLabel->windowRect();
    EXPECT_FLOAT_EQ((r.left + r.right) * 0.5f, cell.size().x * 0.5f);
    EXPECT_FLOAT_EQ((r.top + r.bottom) * 0.5f, cell.size().y * 0.5f);
    // Given again, the label moves rather than doubles.
    ASSERT_TRUE(table->setColLabel(1, "Ms"));
    EXPECT_EQ(cell.getNumChilds(), 1u);

    table->setFamily("Scores");
    // pLabel was fetched before the second setColLabel and must still be the cell's label: text
    // and style change on the same widget.
    EXPECT_EQ(pLabel->getStyle(), StringA("Scores.Header.Font"));
    EXPECT_EQ(table->getList()->getFamily(), StringA("Scores.ListControl"));
    EXPECT_EQ(table->getColumnFrame(0)->getStrokeFamily(), StringA("Scores.Stroke"));
    EXPECT_EQ(table->getHeaderCell(0)->getStrokeFamily(), StringA("Scores.Stroke"));
    EXPECT_EQ(table->getList()->entriesFrame()->getStrokeFamily(), StringA());
}

TEST_F(TableBoxTest, RowsAreSelectedDisabledAndHighlightedThroughTheList)
{
    RefPtr<TableBox> table = Table();
    int selections = 0;
    table->signalSelectRow.connect([&] { ++selections; });
    table->pushRows(3, 4);
    EXPECT_EQ(table->getCurentRow(), -1);
    table->selectRow(1);
    EXPECT_EQ(table->getCurentRow(), 1);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(RowLook(*table, 1), StringA(kTableSelected));

    table->disableRow(2);
    // Selecting a disabled row is refused: row 1 stays current and the signal does not fire a
    // second time.
    table->selectRow(2);
    EXPECT_EQ(table->getCurentRow(), 1);
    EXPECT_EQ(selections, 1);
    table->highlightRow(0, true);
    EXPECT_EQ(RowLook(*table, 0), StringA(kTableHighlight));
    table->highlightRow(0, false);
    // Row 0 was never selected, so without its highlight it goes back to the plain entry picture.
    EXPECT_EQ(RowLook(*table, 0), StringA(kTableEntry));

    table->clearRows();
    EXPECT_EQ(table->getRowCount(), 0u);
    EXPECT_EQ(table->getCurentRow(), -1);
    // Numbering starts over after clearRows, so the first new row has index 0 again.
    EXPECT_EQ(table->pushRows(1, 4), 0);

    table->setDefaultEntryHeight(-2);
    EXPECT_FLOAT_EQ(table->getDefaultEntryHeight(), 0.0f);
}

TEST_F(TableBoxTest, AClickOnACellPicksItsRowThroughTheColumnFrames)
{
    guitest::CursorStub cursor;
    RefPtr<Gui::GenericContainer> screen = Gui::GenericContainer::create();
    screen->setSizeRequest(100, 100);
    RefPtr<TableBox> table = Table();
    screen->addChild(table.Get(), {0, 0}, 0, false);
    table->pushRows(3, 4);
    const Gui::Rect cell = table->getEntryCont(2, 1)->globalRect();
    const float2 point{(cell.left + cell.right) * 0.5f, (cell.top + cell.bottom) * 0.5f};
    cursor.position = point;
    // The events go to the screen, not to the table, and have to find the row on their own. Column
    // frame 1 spans 23.6 to 47.2 across and 3 to 30 down, over the clicked cell, and must not keep
    // the click for itself.
    screen->sendMouseMove(point.x, point.y);
    screen->send(Gui::WidgetEvent::LButtonPress);
    screen->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_EQ(table->getCurentRow(), 2);
}

TEST_F(TableBoxTest, CellsAndColumnsPastTheCountsAreRefusedAndLogged)
{
    testsupport::LogCapture log;
    RefPtr<TableBox> table = Table();
    table->pushRows(2, 4);
    struct Case {
        uint32_t row, column;
    };
    // Row 2 and column 2 are the first past the end. 0xFFFFFFFF is what -1 becomes as uint32_t; a
    // check that added 1 before comparing would wrap to 0 and let it through.
    for (const Case& c : {Case{2, 0}, Case{0, 2}, Case{0xFFFFFFFFu, 1}}) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.column);
        EXPECT_EQ(table->getEntryCont(c.row, c.column), nullptr);
    }
    EXPECT_TRUE(log.Contains("No table cell (2, 0) of 2 rows and 2 columns"));
    EXPECT_FALSE(table->setColLabel(2, "x"));
    EXPECT_EQ(table->getColLabel(2), StringA());
    EXPECT_TRUE(log.Contains("Table column 2 refused: the table has 2"));

    // Without initColumns and pushRows even index 0 is outside, so both calls must refuse it.
    RefPtr<TableBox> bare = TableBox::create();
    EXPECT_EQ(bare->getEntryCont(0, 0), nullptr);
    EXPECT_FALSE(bare->setColLabel(0, "x"));
}

} // namespace
