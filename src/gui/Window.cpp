/*
 * Scrolls one widget by moving its content holder inside a viewport to the negated values of two
 * bars. init() builds the parts, joins them in a table and connects the signals; after that
 * layoutClient() is the centre, reached from a new child, a new policy and both resize signals. It
 * measures content and view, fits the bars and calls rebuildGrid() only when a bar must come or
 * go. The two watch connections are blocked while it changes sizes itself, so that its own work
 * does not call it again.
 */
#include "gui/Window.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

const char* const kWindowFamily = "Window";

// Sets a bar for a content and view length along its axis; gives the ratio.
float FitBar(ScrollBar& bar, float contentLength, float viewLength, float ratio)
{
    // Content of 200 in a view of 50 has the ratio 0.25 and the range 150, so the scale is 37.5
    // and the increment 9.375. Content shorter than the view would make the range negative, so the
    // bar's upper end is held at zero.
    const float range = contentLength - viewLength;
    bar.setRange(0.0f, std::max(range, 0.0f));
    bar.setScale(range * ratio);
    bar.setIncrement(range * ratio * 0.25f);
    return ratio;
}

// Holds a connection blocked for a scope.
class Blocked {
public:
    // The destructor unblocks whatever the state was before, so two of these on one connection
    // must not nest: the inner one would end the block early. In layoutClient the first scopes
    // close before both connections are taken again.
    explicit Blocked(sigc::connection& connection) : m_connection(connection) { m_connection.block(); }
    ~Blocked() { m_connection.unblock(); }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

private:
    sigc::connection& m_connection;
};

} // namespace

RefPtr<Window> Window::create()
{
    return adoptNew(new Window);
}

Window::~Window()
{
    // Cut before the members are released, so that a size change during the teardown cannot run
    // layoutClient on a half destroyed window.
    contentWatch.disconnect();
    viewportWatch.disconnect();
}

void Window::init()
{
    fitWidth = fitHeight = false;
    hPolicy = Never;
    vPolicy = IfNeeded;
    Bin::init();

    area = StretchingContainer::create();
    table = Table::create();
    view = GenericContainer::create();
    background = Image::create();
    cornerImage = Image::create();
    vBar = VScrollBar::create();
    hBar = HScrollBar::create();
    content = StretchingContainer::create();
    // The empty name picks the default family. The background, both bars and the corner must exist
    // by now, as setFamily uses them without a check.
    setFamily(StringA());
    background->setSizeRequest(0.0f, 0.0f);
    cornerImage->setSizeRequest(0.0f, 0.0f);
    area->addChild(background.Get(), 0.0f);
    area->addChild(view.Get(), 0.0f);
    view->addChildAnchored(content.Get(), _PIVOT::TopLeft, 0.0f, false);
    // The numbers are the left, top, right and bottom borders in a grid of two by two cells: 1, 0,
    // 2, 1 is the right cell of the top row.
    table->attach(area.Get(), 0, 0, 1, 1, Table::Fill, Table::Fill);
    table->attach(vBar.Get(), 1, 0, 2, 1, Table::Fixed, Table::Fill);
    table->attach(hBar.Get(), 0, 1, 1, 2, Table::Fill, Table::Fixed);
    table->attach(cornerImage.Get(), 1, 1, 2, 2, Table::Fill, Table::Fill);
    // The horizontal policy is Never at this point, so this first pass already takes the
    // horizontal bar and the corner out again.
    layoutClient();
    vBar->SignalScroll.connect(sigc::mem_fun(*this, &Window::onVScroll));
    hBar->SignalScroll.connect(sigc::mem_fun(*this, &Window::onHScroll));
    // Named with its class because the window's own setChild would take the table for the scrolled
    // widget.
    Bin::setChild(table.Get());
    viewportWatch = view->signalChamberSizeChange.connect(sigc::mem_fun(*this, &Window::onViewportResize));
    contentWatch = content->signalSizeChange.connect(sigc::mem_fun(*this, &Window::onContentResize));
}

void Window::setChild(Widget* pWidget, bool fitW, bool fitH)
{
    // Cleared first, so that a null widget leaves no fit behind.
    fitWidth = fitHeight = false;
    if (scrolled)
        scrolled->unparent();
    scrolled = pWidget;
    if (pWidget) {
        fitWidth = fitW;
        fitHeight = fitH;
        content->addChild(pWidget, 0.0f);
    }
    layoutClient();
}

void Window::setScrollPolicy(SCROLLBAL_POLICY newH, SCROLLBAL_POLICY newV)
{
    hPolicy = newH;
    vPolicy = newV;
    layoutClient();
}

void Window::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kWindowFamily) : name;
    background->setBitmap(family + ".Background", true);
    vBar->setFamily(family + ".ScrollBar");
    hBar->setFamily(family + ".ScrollBar");
    cornerImage->setBitmap(family + ".ScrollBar.Padding", true);
    setStrokeFamily(family + ".Stroke", true);
}

float2 Window::getScrollPos() const
{
    return {hBar->getValue(), vBar->getValue()};
}

float2 Window::getClientAreaSize() const
{
    return area->size();
}

void Window::resetScroll()
{
    hBar->setValue(0.0f);
    vBar->setValue(0.0f);
}

float Window::viewRatio(float contentLength, float viewLength) noexcept
{
    // A view of 50 on content of 200 gives 0.25. Empty content would divide by zero; its 1 counts
    // as fitting, so IfNeeded shows no bar.
    return std::fabs(contentLength) < 0.000001f ? 1.0f : viewLength / contentLength;
}

void Window::layoutClient()
{
    if (!content || !view)
        return;
    {
        // A fitted axis asks for the viewport's length, the other passes -1 for no fixed length.
        // Unblocked, the holder's size signal would lead straight back here.
        const Rect chamber = view->chamberRect();
        Blocked blocked(contentWatch);
        content->setSizeRequest(fitWidth ? chamber.width() : -1.0f, fitHeight ? chamber.height() : -1.0f);
    }
    float vRatio = 1.0f, hRatio = 1.0f;
    {
        Blocked blocked(viewportWatch);
        const float2 contentSize = content->size(), viewSize = view->size();
        vRatio = FitBar(*vBar, contentSize.y, viewSize.y, viewRatio(contentSize.y, viewSize.y));
        hRatio = FitBar(*hBar, contentSize.x, viewSize.x, viewRatio(contentSize.x, viewSize.x));
    }
    // Content of 300 in a view of 100 gives a third and needs the bar; content of exactly 100
    // gives 1 and does not.
    const bool needV = vPolicy == Always || (vPolicy == IfNeeded && vRatio < 1.0f);
    const bool needH = hPolicy == Always || (hPolicy == IfNeeded && hRatio < 1.0f);
    // Whether a bar is shown is read from its parent, so no separate flag can disagree with the
    // grid.
    if (needV == (vBar->parentContainer() != nullptr) && needH == (hBar->parentContainer() != nullptr))
        return;
    // While the window places its grid, the grid must not change under it:
    // the bars come and go once the placing is done.
    if (placing) {
        // Only the fact is noted, not which bars: allocateChildren calls layoutClient again, which
        // works the need out afresh.
        gridPending = true;
        return;
    }
    Blocked blockedView(viewportWatch);
    Blocked blockedContent(contentWatch);
    rebuildGrid(needV, needH);
}

void Window::allocateChildren()
{
    placing = true;
    Bin::allocateChildren();
    placing = false;
    // placing has to be false by now, or layoutClient would merely set gridPending once more.
    if (gridPending) {
        gridPending = false;
        layoutClient();
    }
}

void Window::rebuildGrid(bool needV, bool needH)
{
    // The area takes over the cells of a missing bar. With the vertical bar alone it spans column
    // 0 over both rows, and the bar spans column 1 over both rows.
    const uint32_t areaRight = needV ? 1 : 2, areaBottom = needH ? 1 : 2;
    table->attach(area.Get(), 0, 0, areaRight, areaBottom, Table::Fill, Table::Fill);
    if (needV)
        table->attach(vBar.Get(), 1, 0, 2, areaBottom, Table::Fixed, Table::Fill);
    else
        vBar->unparent();
    if (needH)
        table->attach(hBar.Get(), 0, 1, areaRight, 2, Table::Fill, Table::Fixed);
    else
        hBar->unparent();
    // With one bar or none, the corner cell is covered by the bar or the area.
    if (needV && needH)
        table->attach(cornerImage.Get(), 1, 1, 2, 2, Table::Fill, Table::Fill);
    else
        cornerImage->unparent();
}

void Window::onHScroll()
{
    // A bar value of 30 puts the content at x = -30; y is passed on unchanged, so the axes scroll
    // independently.
    const float2 p = content->position();
    view->moveChild(content.Get(), {-hBar->getValue(), p.y});
}

void Window::onVScroll()
{
    const float2 p = content->position();
    view->moveChild(content.Get(), {p.x, -vBar->getValue()});
}

void Window::onViewportResize()
{
    layoutClient();
}

void Window::onContentResize()
{
    layoutClient();
}

void Window::onMouseWheel(int32_t steps)
{
    vBar->setValue(vBar->getValue() + float(steps) * vBar->getIncrement());
}

} // namespace Gui
