/*
 * Lays children out one after another along the box. Packing adds a cell to the list and asks for
 * a new desired size, which is the sum of the cells along the box and the largest of them across
 * it. allocateChildren compares that size with the real one and shares the difference among the
 * cells that are not Shrink. Handlers run by setRect may change the list or the size, so the pass
 * watches for both.
 */
#include "gui/Box.h"

#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

Box::~Box()
{
    forgetCells(cells);
}

void Box::init()
{
    spacing = 0.0f;
    allocating = false;
    Container::init();
}

void Box::pack(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2, bool atStart)
{
    if (!pWidget)
        return;
    RefPtr<Widget> incoming(pWidget);
    // A refused widget returns before any cell is made, so the list stays as it was.
    if (!adopt(*incoming))
        return;
    Cell cell;
    cell.widget = incoming;
    cell.fill = fill;
    cell.packType = packType;
    // pad1 faces the cells already packed, whichever end is used: packStart with pads 2 and 5
    // leaves 5 before the widget and 2 after it.
    cell.padBefore = atStart ? pad2 : pad1;
    cell.padAfter = atStart ? pad1 : pad2;
    // Each packStart goes in front of the earlier ones: packing A, then B, shows B, A.
    cells.insert(atStart ? cells.begin() : cells.end(), std::move(cell));
    applyDesiredSize();
}

void Box::removeChild(Widget* pChild)
{
    eraseCell(cells, pChild);
}

void Box::render(Renderer& renderer)
{
    renderCells(cells, renderer);
}

float Box::sumAlong()
{
    float sum = 0.0f;
    // One spacing per cell, so three cells count three: two between them and half of one at each
    // end.
    for (Cell& cell : cells)
        sum += spacing + cell.padBefore + cell.padAfter + mainLength(cell.widget->getDesiredSize());
    return sum;
}

float Box::largestAcross()
{
    float largest = 0.0f;
    for (Cell& cell : cells)
        largest = std::max(largest, crossLength(cell.widget->getDesiredSize()));
    return largest;
}

float Box::optimalWidth(float)
{
    const float borders = leftBorderWidth() + rightBorderWidth();
    return borders + (orientation == 0 ? sumAlong() : largestAcross());
}

float Box::optimalHeight(float)
{
    const float borders = topBorderWidth() + bottomBorderWidth();
    return borders + (orientation == 0 ? largestAcross() : sumAlong());
}

void Box::updateLayout(Widget*)
{
    requestLayout();
}

void Box::childChanged(Widget*) {}

RefPtr<Widget> Box::childAt(float2 point)
{
    return lastChildAt(cells, point, true);
}

void Box::allocateChildren()
{
    const bool horizontal = orientation == 0;
    const float2 extent = size();
    const float full = mainLength(extent);
    const float cross =
        horizontal ? extent.y - topBorderWidth() - bottomBorderWidth() : extent.x - leftBorderWidth() - rightBorderWidth();
    const float optimalMain = horizontal ? optimalWidth(-1.0f) : optimalHeight(-1.0f);
    // Negative when the box is smaller than its contents; the share then shortens Expand cells.
    const float extra = full - optimalMain;
    const auto sharing = std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return c.packType != Shrink; });
    // With a length of 100, a desired 70 and two sharing cells, each share is 15. The test avoids
    // dividing by zero when all cells are Shrink.
    const float share = sharing > 0 ? extra / float(sharing) : 0.0f;
    const float crossStart = horizontal ? topBorderWidth() : leftBorderWidth();
    // The half spacing at the front matches the count made in sumAlong.
    float pos = (horizontal ? leftBorderWidth() : topBorderWidth()) + spacing * 0.5f;

    // A handler that resized the box had it laid out afresh: this pass ends.
    const uint32_t version = cellsVersion;
    const auto unchanged = [&] { return cellsVersion == version && size().x == extent.x && size().y == extent.y; };
    {
        AllocatingScope scope(*this);
        for (size_t i = 0; i < cells.size() && unchanged(); ++i) {
            const Cell& cell = cells[i];
            // Kept through its own handlers, which may take it out of the box.
            RefPtr<Widget> child = cell.widget;
            const float2 desired = child->getDesiredSize();
            pos += cell.padBefore;
            // Half the share goes before the child and half after: at 50 with a share of 10 and a
            // length of 20, the child covers 55 to 75 and the next position starts from 80.
            if (cell.packType == Pad)
                pos += share * 0.5f;
            const float start = pos;
            if (cell.packType == Pad)
                pos += share * 0.5f;
            const float length = mainLength(desired) + (cell.packType == Expand ? share : 0.0f);
            const float across = cell.fill ? cross : crossLength(desired);
            // Everything needed from the cell is read before setRect, whose handlers may change
            // the list and leave the reference dangling.
            pos += length + cell.padAfter + spacing;
            child->setRect(horizontal ? Rect{start, crossStart, start + length, crossStart + across}
                                      : Rect{crossStart, start, crossStart + across, start + length});
        }
    }
    layoutAgainIfChanged(version);
}

RefPtr<HBox> HBox::create()
{
    return adoptNew(new HBox);
}

void HBox::packStart(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2)
{
    pack(pWidget, fill, packType, pad1, pad2, true);
}

void HBox::packEnd(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2)
{
    pack(pWidget, fill, packType, pad1, pad2, false);
}

RefPtr<VBox> VBox::create()
{
    return adoptNew(new VBox);
}

void VBox::packStart(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2)
{
    pack(pWidget, fill, packType, pad1, pad2, true);
}

void VBox::packEnd(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2)
{
    pack(pWidget, fill, packType, pad1, pad2, false);
}

} // namespace Gui
