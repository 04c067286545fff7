/*
 * Turns a data set into table rows inside a scrolling window and paints each row's background from
 * its state. setData builds the rows and binds each row's index into its mouse handlers; these
 * lead to showHovered, showPlain and setSelection, which choose the sprite from the shared
 * selection index. setFamily needs the window that init creates, and the sprite names it sets are
 * read at every repaint.
 */
#include "gui/ListBox.h"

#include "gui/Image.h"
#include "gui/Skin.h"
#include "gui/Table.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"

namespace Gui {

namespace {

const char* const kListBoxFamily = "ListBox";

// The family's own sprite for a kind of row, or its plain ".Row".
StringA RowSprite(const StringA& family, const char* kind)
{
    // With family "ListBox" and kind "Even" this tries "ListBox.EvenRow" and falls back to
    // "ListBox.Row" if the skin lacks it.
    const StringA own = family + "." + kind + "Row";
    return Skin::getInstance().hasSprite(own.View()) ? own : family + ".Row";
}

} // namespace

RefPtr<ListBox> ListBox::create()
{
    return adoptNew(new ListBox);
}

ListBox::~ListBox()
{
    dropRows();
}

void ListBox::init()
{
    selection = -1;
    Bin::init();
    window = Window::create();
    setFamily(StringA());
    window->setChild(table.Get(), false, false);
    window->setScrollPolicy(Window::Never, Window::Always);
    window->layoutClient();
    Bin::setChild(window.Get());
}

void ListBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kListBoxFamily) : name;
    window->setFamily(family + ".Window");
    selectedSprite = family + ".SelectedRow";
    evenSprite = RowSprite(family, "Even");
    oddSprite = RowSprite(family, "Odd");
    hoveredSelectedSprite = family + ".HighlightedSelectedRow";
    hoveredSprite = family + ".HighlightedRow";
}

void ListBox::dropRows()
{
    // Destroying a sigc::connection does not disconnect it, and the data set may keep the item
    // widgets alive after the rows are gone. Without this loop their handlers would go on
    // reporting old row indices.
    for (Row& row : rows)
        for (sigc::connection& connection : row.connections)
            connection.disconnect();
    rows.clear();
}

void ListBox::setData(IListData* pData)
{
    // Runs while the old rows and data are still in place, so the old row can be repainted and
    // handlers of the selection signals still see the old set.
    setSelection(-1);
    data = pData;
    dropRows();
    table = Table::create();
    window->setChild(table.Get(), true, false);
    if (!data)
        return;
    const uint32_t count = data->getNumRecords();
    const uint32_t columns = data->getNumColumns();
    rows.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Row& row = rows.emplace_back();
        row.background = Image::create();
        row.background->setSizeRequest(0.0f, 0.0f);
        table->attach(row.background.Get(), 0, i, columns + 1, i + 1, Table::Fill, Table::Fill);
        const IListRecord* pRecord = data->getRecord(i);
        // A null record leaves a row with only its background, and an empty item leaves its cell
        // free.
        for (uint32_t j = 0; pRecord && j < columns; ++j) {
            if (RefPtr<Widget> widget = pRecord->getItem(j)) {
                table->attach(widget.Get(), j, i, j + 1, i + 1, Table::Fill, Table::Fixed);
                connectRow(*widget, row, i);
                row.connections.push_back(
                    widget->signalDoubleClick.connect(sigc::bind(sigc::mem_fun(*this, &ListBox::doubleClickRow), i)));
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        showPlain(i);
        connectRow(*rows[i].background, rows[i], i);
    }
}

// Item widgets and the background get the same handlers with the same index, so pointing at or
// pressing either one acts on the whole row.
void ListBox::connectRow(Widget& widget, Row& row, uint32_t index)
{
    row.connections.push_back(
        widget.signalMouseEnter.connect(sigc::bind(sigc::mem_fun(*this, &ListBox::showHovered), index)));
    row.connections.push_back(
        widget.signalMouseLeave.connect(sigc::bind(sigc::mem_fun(*this, &ListBox::showPlain), index)));
    row.connections.push_back(
        widget.signalLButtonPress.connect(sigc::bind(sigc::mem_fun(*this, &ListBox::pressRow), index)));
}

void ListBox::showPlain(uint32_t index)
{
    if (index >= rows.size())
        return;
    const StringA& sprite =
        int32_t(index) == selection ? selectedSprite : (index % 2 == 0 ? evenSprite : oddSprite);
    rows[index].background->setBitmap(sprite, false);
}

void ListBox::showHovered(uint32_t index)
{
    if (index >= rows.size())
        return;
    rows[index].background->setBitmap(int32_t(index) == selection ? hoveredSelectedSprite : hoveredSprite, false);
}

void ListBox::setSelection(int32_t index)
{
    if (index == selection) {
        signalSelect.emit();
        return;
    }
    const int32_t old = selection;
    // Cleared before the repaint, since showPlain would otherwise still pick the selected sprite.
    // Going from row 2 to row 5 paints 2 with the even sprite, then 5 with the hovered selected
    // one.
    selection = -1;
    if (old >= 0)
        showPlain(uint32_t(old));
    if (index >= 0 && size_t(index) < rows.size()) {
        selection = index;
        // The pointer is on the row it was chosen by.
        showHovered(uint32_t(index));
    }
    signalSelect.emit();
    signalSelectionChange.emit();
}

} // namespace Gui
