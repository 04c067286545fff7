/*
 * Holds one child and gives it all the space inside the borders. setChild, removeChild and the
 * destructor let a child go through dropChild, while a child read by Transfer is tied to the bin
 * there. The bin's desired size is the child's plus the borders, and allocateChildren reverses
 * that sum. It also places the tooltip window on the shared tooltip layer.
 */
#include "gui/Bin.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "edax/RecordField.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/TooltipWnd.h"
#include "gui/WidgetFactory.h"

#include <cmath>

namespace Gui {

namespace {

// Tooltip windows lie above everything else on their layer.
constexpr float kTooltipDepth = 10000.0f;

} // namespace

Bin::~Bin()
{
    dropChild();
}

RefPtr<Bin> Bin::create()
{
    return adoptNew(new Bin);
}

void Bin::dropChild()
{
    if (!child)
        return;
    // The member is emptied before forget runs, while the local reference keeps the widget alive
    // until the end.
    RefPtr<Widget> old = std::move(child);
    forget(*old);
}

void Bin::setChild(Widget* pWidget)
{
    // Holds the widget through dropChild, which could otherwise release its last reference when it
    // is already the child.
    RefPtr<Widget> incoming(pWidget);
    // Tested before the old child is dropped, so a widget that would close a loop leaves the
    // present child in place.
    if (incoming && wouldLoop(*incoming)) {
        adopt(*incoming); // refused and logged
        return;
    }
    dropChild();
    if (!incoming || !adopt(*incoming))
        return;
    child = incoming;
    applyDesiredSize();
}

void Bin::render(Renderer& renderer)
{
    if (!visibleFlag())
        return;
    if (child && child->visibleFlag())
        child->render(renderer);
    renderFrame(renderer);
}

float Bin::optimalWidth(float)
{
    return leftBorderWidth() + rightBorderWidth() + (child ? child->getDesiredSize().x : 0.0f);
}

float Bin::optimalHeight(float)
{
    return topBorderWidth() + bottomBorderWidth() + (child ? child->getDesiredSize().y : 0.0f);
}

void Bin::showTooltip()
{
    TooltipWnd* pWindow = getTooltipWnd();
    GenericContainer* pLayer = tooltipLayerQuery().emit();
    if (!pWindow || !pLayer)
        return;
    const float2 cursor = cursorPosition();
    const float2 extent = pWindow->size();
    const float2 offset = pWindow->getOffset();
    // Without an offset the window's lower left corner sits at the cursor.
    float2 place{cursor.x, cursor.y - extent.y};
    // With an offset the window is centred across it, either at a fixed place or relative to the
    // cursor.
    if (pWindow->hasOffset())
        place = pWindow->isFixedPosition() ? float2{offset.x - extent.x * 0.5f, offset.y}
                                           : float2{cursor.x + offset.x - extent.x * 0.5f, cursor.y + offset.y};
    // Kept on the screen: to the left of the cursor near the right edge,
    // below the pointer image near the top.
    if (extent.x > 100.0f - cursor.x)
        place.x -= extent.x;
    // For a window 8 high at cursor height 5, the default top of -3 becomes 5 plus the pointer's
    // height.
    if (extent.y > cursor.y) {
        const RefPtr<Widget> pointer = cursorQuery().Emit();
        place.y += extent.y + (pointer ? pointer->size().y : 0.0f);
    }
    pLayer->addChildAnchored(pWindow, _PIVOT::TopLeft, kTooltipDepth, true);
    pLayer->moveChild(pWindow, place);
    // The delay grows as a power of 4: a setting of 0 waits 1 second, 0.5 waits 2 and 1 waits 4.
    pWindow->setDueTime(CurrentFrame().fRealTime + std::pow(4.0f, CurrentGameOptions().fTooltipDelay));
}

void Bin::hideTooltip()
{
    if (tooltip && parentContainer())
        tooltip->unparent();
}

void Bin::removeChild(Widget* pChild)
{
    if (pChild && child == pChild)
        dropChild();
}

void Bin::updateLayout(Widget*)
{
    requestLayout();
}

void Bin::childChanged(Widget*) {}

RefPtr<Widget> Bin::childAt(float2)
{
    // The point is not tested, since the child fills the chamber.
    return child && child->visibleFlag() && child->isPickable() ? child : RefPtr<Widget>();
}

void Bin::allocateChildren()
{
    if (!child)
        return;
    AllocatingScope scope(*this);
    const float2 extent = size();
    child->setRect({leftBorderWidth(), topBorderWidth(), extent.x - rightBorderWidth(), extent.y - bottomBorderWidth()});
}

void Bin::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    RefPtr<Widget> previous = child;
    RecordField(ar, child, "cell");
    // The field was overwritten directly, so a replaced child still has to be let go here.
    if (previous && previous != child)
        forget(*previous);
    if (child && ar.Has(EDAX_DATA | EDAX_READ)) {
        // Keeps the loaded widget referenced while it is forgotten and adopted again with this bin
        // as its container.
        RefPtr<Widget> loaded = child;
        forget(*loaded);
        adopt(*loaded);
    }
}

} // namespace Gui
