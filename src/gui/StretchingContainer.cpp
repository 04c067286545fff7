/*
 * Keeps a list of children sorted by layer and gives each of them the same rectangle, the
 * container's size less its borders. Adding a child puts it in its place in the list and asks for
 * a new layout; allocateChildren hands out the rectangle, and render and childAt work on the same
 * list. The container itself wants to be as large as its largest child plus borders.
 */
#include "gui/StretchingContainer.h"

#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

StretchingContainer::~StretchingContainer()
{
    forgetCells(cells);
}

RefPtr<StretchingContainer> StretchingContainer::create()
{
    return adoptNew(new StretchingContainer);
}

void StretchingContainer::addChild(Widget* pWidget, float layer)
{
    if (!pWidget)
        return;
    RefPtr<Widget> incoming(pWidget);
    if (!adopt(*incoming))
        return;
    Cell cell;
    cell.widget = incoming;
    cell.layer = layer;
    // The first cell of a strictly higher layer marks the place, so equal layers keep the order of
    // adding: with layers 0, 0, 2, a new 0 goes in at index 2.
    const auto above = std::find_if(cells.begin(), cells.end(), [layer](const Cell& c) { return c.layer > layer; });
    cells.insert(above, std::move(cell));
    markDesiredSizeStale();
    updateLayout(pWidget);
}

void StretchingContainer::render(Renderer& renderer)
{
    renderCells(cells, renderer);
}

float StretchingContainer::optimalWidth(float)
{
    float largest = 0.0f;
    for (Cell& cell : cells)
        largest = std::max(largest, cell.widget->getDesiredSize().x);
    return leftBorderWidth() + rightBorderWidth() + largest;
}

float StretchingContainer::optimalHeight(float)
{
    float largest = 0.0f;
    for (Cell& cell : cells)
        largest = std::max(largest, cell.widget->getDesiredSize().y);
    return topBorderWidth() + bottomBorderWidth() + largest;
}

void StretchingContainer::removeChild(Widget* pChild)
{
    eraseCell(cells, pChild);
}

void StretchingContainer::updateLayout(Widget*)
{
    requestLayout();
}

void StretchingContainer::childChanged(Widget*) {}

RefPtr<Widget> StretchingContainer::childAt(float2 point)
{
    return lastChildAt(cells, point, false);
}

void StretchingContainer::allocateChildren()
{
    const float2 extent = size();
    const Rect chamber{leftBorderWidth(), topBorderWidth(), extent.x - rightBorderWidth(), extent.y - bottomBorderWidth()};
    // A handler that resized the container had it laid out afresh: this
    // pass ends.
    const uint32_t version = cellsVersion;
    const auto unchanged = [&] { return cellsVersion == version && size().x == extent.x && size().y == extent.y; };
    {
        AllocatingScope scope(*this);
        for (size_t i = cells.size(); i-- > 0 && unchanged();) {
            // The reference keeps the child alive through setRect, which may run handlers that
            // alter the cells.
            RefPtr<Widget> child = cells[i].widget;
            child->setRect(chamber);
        }
    }
    layoutAgainIfChanged(version);
}

} // namespace Gui
