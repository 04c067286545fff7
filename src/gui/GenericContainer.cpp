#include "gui/GenericContainer.h"

#include "gui/Debugger.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

// How far a pivot's point follows a change of size: 0, half or all of it.
float2 PivotShare(_PIVOT pivot)
{
    const uint32_t index = static_cast<uint32_t>(pivot);
    if (index > static_cast<uint32_t>(_PIVOT::BottomRight))
        return {0.0f, 0.0f};
    return Rect{0.0f, 0.0f, 1.0f, 1.0f}.basicPoint(pivot);
}

} // namespace

GenericContainer::~GenericContainer()
{
    forgetCells(cells);
}

RefPtr<GenericContainer> GenericContainer::create()
{
    return adoptNew(new GenericContainer);
}

void GenericContainer::init()
{
    prevSize = {0.0f, 0.0f};
    allocating = false;
    Container::init();
}

void GenericContainer::addChild(Widget* pWidget, float2 point, float depth, bool fit)
{
    if (!pWidget)
        return;
    RefPtr<Widget> incoming(pWidget);
    if (!adopt(*incoming))
        return;
    incoming->setPosition(point);
    Cell cell;
    cell.widget = incoming;
    cell.fit = fit;
    cell.depth = depth;
    // Put at the size as it stands: a pass under way does not move it.
    cell.placedPass = passes;
    cells.insert(placeFor(depth), std::move(cell));
    markDesiredSizeStale();
    if (fit)
        grow(*incoming);
}

std::vector<GenericContainer::Cell>::iterator GenericContainer::placeFor(float depth)
{
    // The cells stay sorted by depth, so a binary search finds the place: a
    // search from the front for every child would make a route of many flags
    // quadratic to build.
    return std::upper_bound(cells.begin(), cells.end(), depth, [](float d, const Cell& c) { return d < c.depth; });
}

void GenericContainer::appendLoadedCell(CellBase& loaded)
{
    Cell cell;
    cell.widget = loaded.widget;
    cells.insert(placeFor(cell.depth), std::move(cell));
}

void GenericContainer::addChildAnchored(Widget* pWidget, _PIVOT childPivot, float depth, bool fit)
{
    if (!pWidget)
        return;
    pWidget->setPivot(childPivot);
    const float2 corner = windowRect().topLeft();
    const float2 anchor = chamberRect().basicPoint(childPivot);
    addChild(pWidget, {anchor.x - corner.x, anchor.y - corner.y}, depth, fit);
}

void GenericContainer::moveChild(Widget* pWidget, float2 point)
{
    if (findCell(pWidget))
        pWidget->setPosition({point.x + leftBorderWidth(), point.y + topBorderWidth()});
}

const GenericContainer::Cell* GenericContainer::findCell(const Widget* pWidget) const
{
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (it->widget.Get() == pWidget)
            return &*it;
    return nullptr;
}

void GenericContainer::grow(const Widget& child)
{
    const Rect chamber = chamberRect();
    const float ex = chamber.left + child.windowRect().right;
    const float ey = chamber.top + child.windowRect().bottom;
    setRect({std::min(chamber.left, ex) - leftBorderWidth(), std::min(chamber.top, ey) - topBorderWidth(),
             std::max(chamber.right, ex) + rightBorderWidth(), std::max(chamber.bottom, ey) + bottomBorderWidth()});
}

void GenericContainer::render(Renderer& renderer)
{
    renderCells(cells, renderer);
}

float GenericContainer::optimalWidth(float)
{
    float largest = 0.0f;
    for (const Cell& cell : cells)
        if (cell.fit)
            largest = std::max(largest, cell.widget->windowRect().right);
    return leftBorderWidth() + rightBorderWidth() + largest;
}

float GenericContainer::optimalHeight(float)
{
    float largest = 0.0f;
    for (const Cell& cell : cells)
        if (cell.fit)
            largest = std::max(largest, cell.widget->windowRect().bottom);
    return topBorderWidth() + bottomBorderWidth() + largest;
}

void GenericContainer::removeChild(Widget* pChild)
{
    Cell erased;
    if (eraseCell(cells, pChild, &erased) && erased.fit)
        applyDesiredSize();
}

void GenericContainer::updateLayout(Widget* pChild)
{
    if (allocating)
        return;
    const Cell* pCell = findCell(pChild);
    if (!pCell || !pCell->fit)
        return;
    markDesiredSizeStale();
    grow(*pChild);
}

void GenericContainer::childChanged(Widget* pChild)
{
    updateLayout(pChild);
}

RefPtr<Widget> GenericContainer::childAt(float2 point)
{
    return lastChildAt(cells, point, true);
}

void GenericContainer::allocateChildren()
{
    if (allocating) {
        resizedWhilePlacing = true;
        return;
    }
    uint32_t count = 0;
    do {
        resizedWhilePlacing = false;
        placeChildren();
    } while (resizedWhilePlacing && ++count < kMaxPasses);
}

void GenericContainer::placeChildren()
{
    // Both sizes are full sizes, so a child that follows the right or
    // bottom side keeps its distance from it whatever the borders.
    const float2 extent = size();
    const float dw = extent.x - prevSize.x;
    const float dh = extent.y - prevSize.y;
    prevSize = extent;
    const uint32_t pass = ++passes;
    AllocatingScope scope(*this);
    // From the top child down. A child's handler may add, move or remove
    // children: the walk then starts again from the top, skipping those
    // this pass has placed.
    size_t i = cells.size();
    while (i-- > 0) {
        Cell& cell = cells[i];
        if (cell.placedPass == pass)
            continue;
        cell.placedPass = pass;
        RefPtr<Widget> child = cell.widget;
        const _PIVOT childPivot = child->getPivot();
        const float2 share = PivotShare(childPivot);
        const float2 point = child->windowRect().basicPoint(childPivot);
        const float2 childSize = child->size();
        const uint32_t version = cellsVersion;
        child->setRect(Rect::fromBasicPoint({point.x + dw * share.x, point.y + dh * share.y}, childPivot, childSize.x,
                                            childSize.y));
        if (cellsVersion != version)
            i = cells.size();
    }
}

RefPtr<TooltipGenCont> TooltipGenCont::create()
{
    return adoptNew(new TooltipGenCont);
}

void TooltipGenCont::onUnparent() {}

RefPtr<DebugLayer> DebugLayer::create()
{
    return adoptNew(new DebugLayer);
}

float DebugLayer::optimalWidth(float)
{
    return 100.0f;
}

float DebugLayer::optimalHeight(float)
{
    return 100.0f;
}

void DebugLayer::init()
{
    GenericContainer::init();
    debugger = Debugger::create();
    debugger->setSizeRequest(95.0f, 40.0f);
    addChild(debugger.Get(), {1.0f, 5.0f}, 0.0f, true);
}

} // namespace Gui
