/*
 * Combines a header line with a scrolling list to form a table. init builds the parts, initColumns
 * makes a label, header cell and frame for each width fraction, and pushRows adds list entries and
 * divides them into cells. onSizeChange places header, list and column frames, but row cells are
 * sized only once, in pushRows; so size, stroke width and columns have to be set before rows are
 * added. Selecting, disabling and highlighting go straight to the list, whose select signal is
 * passed on as signalSelectRow.
 */
#include "gui/TableBox.h"

#include "core/Logger.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr const char* kTableBoxLog = "gui\\tablebox";
const char* const kTableFamily = "NewMenu.TableControl";

} // namespace

RefPtr<TableBox> TableBox::create()
{
    return adoptNew(new TableBox);
}

TableBox::~TableBox()
{
    // The connected lambda captures this; the list is reference counted and may outlive the box,
    // and a selection would then call into a destroyed object.
    selectForwarding.disconnect();
}

void TableBox::init()
{
    Bin::init();
    body = GenericContainer::create();
    list = ListContainer::create();
    selectForwarding = list->signalSelectEntry.connect([this] { signalSelectRow.emit(); });
    headerImage = Image::create();
    header = GenericContainer::create();
    scrollCorner = GenericContainer::create();
    header->addChild(headerImage.Get(), {0.0f, 0.0f}, 0.0f, false);
    header->addChild(scrollCorner.Get(), {0.0f, 0.0f}, 0.0f, false);
    body->addChild(header.Get(), {0.0f, 0.0f}, 0.0f, false);
    body->addChild(list.Get(), {0.0f, 0.0f}, 0.0f, false);
    setChild(body.Get());
    setFamily(StringA());
}

void TableBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kTableFamily) : name;
    const StringA stroke = family + ".Stroke";
    const StringA headerFont = family + ".Header.Font";
    headerImage->setBitmap(family + ".Header.BgImage", true);
    list->setFamily(family + ".ListControl");
    scrollCorner->setStrokeFamily(stroke, true);
    for (Column& column : columns) {
        column.label->setStyle(headerFont);
        // Header cells get a stroke only if the header already has a height, so setHeaderHeight
        // belongs before setFamily or initColumns.
        if (headerHeight > 0.0f)
            column.headerCell->setStrokeFamily(stroke, true);
        column.frame->setStrokeFamily(stroke, true);
    }
    // The columns' frames stand in for the list's own.
    list->entriesFrame()->setStrokeFamily(StringA(), true);
}

float TableBox::rowWidth() const
{
    // Leaves room for the list's two strokes and its scroll bar: a box 50 wide with strokes of 0.2
    // and a bar of 1.6 has rows 48 wide.
    return size().x - (2.0f * list->getStrokeWidth() + list->getScrollDefWidth());
}

// Replaces the bin's own handling: the parts are placed here, and no
// chamber-size signal goes out.
void TableBox::onSizeChange()
{
    if (!list)
        return;
    const float2 own = size();
    const float hh = headerHeight;
    // A header taller than the box leaves the rows a height of 0, not a negative one.
    const float rowsHeight = std::max(own.y - hh, 0.0f);
    body->setSizeRequest(own);
    header->setSizeRequest(own.x, hh);
    headerImage->setSizeRequest(own.x, hh);
    list->setSizeRequest(own.x, rowsHeight);
    body->moveChild(list.Get(), {0.0f, hh});

    const float room = 2.0f * list->getStrokeWidth() + list->getScrollDefWidth();
    const float r = rowWidth();
    scrollCorner->setSizeRequest(room, hh);
    header->moveChild(scrollCorner.Get(), {r, 0.0f});
    float x = 0.0f;
    for (Column& column : columns) {
        // Fractions are used as given, not scaled to add up to 1. With rows 48 wide, 0.25 and 0.75
        // give widths 12 and 36 at x 0 and 12.
        const float w = column.fraction * r;
        column.headerCell->setSizeRequest(w, hh);
        body->moveChild(column.headerCell.Get(), {x, 0.0f});
        column.frame->setSizeRequest(w, rowsHeight);
        body->moveChild(column.frame.Get(), {x, hh});
        x += w;
    }
}

void TableBox::dropColumns()
{
    // Clearing the records alone would leave the old widgets as children of the body, so they are
    // taken out first.
    for (Column& column : columns) {
        column.label->unparent();
        column.headerCell->unparent();
        column.frame->unparent();
    }
    columns.clear();
}

void TableBox::initColumns(const std::vector<float>& fractions)
{
    if (!list)
        return;
    dropColumns();
    columns.reserve(fractions.size());
    for (float fraction : fractions) {
        Column column;
        column.label = Label::create();
        column.label->switchPickable(false);
        column.headerCell = GenericContainer::create();
        column.headerCell->switchPickable(false);
        column.frame = GenericContainer::create();
        // Over the rows: it must not take their clicks.
        column.frame->switchPickable(false);
        column.fraction = fraction;
        body->addChild(column.headerCell.Get(), {0.0f, 0.0f}, 0.0f, false);
        body->addChild(column.frame.Get(), {0.0f, 0.0f}, 0.0f, false);
        columns.push_back(std::move(column));
    }
    // Styles the new columns; their sizes and places are set at the next onSizeChange.
    setFamily(family);
}

// Returns the index of the first new row, or -1 before init. rows grows in step with the list's
// entries, so one index serves both, and clearRows empties both together.
int32_t TableBox::pushRows(uint32_t n, float h)
{
    if (!list)
        return -1;
    const uint32_t first = list->pushEntries(n, h);
    const float s = list->getStrokeWidth();
    const float r = rowWidth();
    rows.reserve(rows.size() + n);
    for (uint32_t k = first; k < first + n; ++k) {
        GenericContainer& holder = *list->getEntryCont(k);
        Row& row = rows.emplace_back();
        row.cells.reserve(columns.size());
        float x = 0.0f;
        for (const Column& column : columns) {
            const float w = column.fraction * r;
            RefPtr<GenericContainer> cell = GenericContainer::create();
            // The cell is inset by one stroke on both sides: a column 12 wide with a stroke of 0.2
            // holds a cell 11.6 wide.
            cell->setSizeRequest(w - 2.0f * s, holder.size().y);
            holder.addChild(cell.Get(), {x + s, 0.0f}, 0.0f, false);
            row.cells.push_back(std::move(cell));
            x += w;
        }
    }
    return int32_t(first);
}

void TableBox::clearRows()
{
    if (!list)
        return;
    list->clearEntries();
    rows.clear();
}

GenericContainer* TableBox::getEntryCont(uint32_t row, uint32_t column) const
{
    // The row's own cell count is tested, not the number of columns, because a row keeps the cells
    // it was made with when initColumns runs again.
    if (row < rows.size() && column < rows[row].cells.size())
        return rows[row].cells[column].Get();
    Logger::Instance().Log(Logger::Error, kTableBoxLog, __LINE__, "No table cell (%u, %u) of %u rows and %u columns",
                           row, column, uint32_t(rows.size()), uint32_t(columns.size()));
    return nullptr;
}

bool TableBox::validColumn(uint32_t column, int line) const
{
    if (column < columns.size())
        return true;
    Logger::Instance().Log(Logger::Error, kTableBoxLog, line, "Table column %u refused: the table has %u", column,
                           uint32_t(columns.size()));
    return false;
}

bool TableBox::setColLabel(uint32_t column, const StringA& text)
{
    if (!validColumn(column, __LINE__))
        return false;
    Column& record = columns[column];
    // From the second call on, the label already sits in the header cell, so it is taken out
    // before being anchored again with its new text.
    record.label->unparent();
    record.label->setText(text.c_str());
    record.headerCell->addChildAnchored(record.label.Get(), _PIVOT::Center, 0.0f, false);
    return true;
}

StringA TableBox::getColLabel(uint32_t column) const
{
    return validColumn(column, __LINE__) ? columns[column].label->getText() : StringA();
}

GenericContainer* TableBox::getHeaderCell(uint32_t column) const
{
    return column < columns.size() ? columns[column].headerCell.Get() : nullptr;
}

GenericContainer* TableBox::getColumnFrame(uint32_t column) const
{
    return column < columns.size() ? columns[column].frame.Get() : nullptr;
}

void TableBox::selectRow(uint32_t index)
{
    if (list)
        list->selEntry(index);
}

void TableBox::disableRow(uint32_t index)
{
    if (list)
        list->disableEntry(index, true);
}

void TableBox::highlightRow(uint32_t index, bool flag)
{
    if (list)
        list->highlightEntry(index, flag);
}

void TableBox::setHeaderHeight(float height) noexcept
{
    // A negative height or NaN is ignored. The value is only stored; sizes follow at the next
    // onSizeChange.
    if (height >= 0.0f)
        headerHeight = height;
}

void TableBox::setDefaultEntryHeight(float height)
{
    if (list)
        list->setDefaultEntryHeight(height);
}

void TableBox::setStrokeWidth(float width)
{
    // The box keeps no copy of the width: rowWidth, onSizeChange and pushRows read it back from
    // the list.
    if (list)
        list->setStrokeWidth(width);
}

void TableBox::resetHeaderBgImage(const StringA& sprite)
{
    // Lasts until the next setFamily or initColumns, which puts the family's own picture back.
    if (!sprite.IsEmpty())
        headerImage->setBitmap(sprite, true);
}

} // namespace Gui
