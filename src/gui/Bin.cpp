#include "gui/Bin.h"

#include "edax/RecordField.h"
#include "gui/WidgetFactory.h"

namespace Gui {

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
    RefPtr<Widget> old = std::move(child);
    forget(*old);
}

void Bin::setChild(Widget* pWidget)
{
    RefPtr<Widget> incoming(pWidget);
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

// Placing the tooltip window needs the tooltip layer and the cursor, which
// come with them.
void Bin::showTooltip() {}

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
    if (previous && previous != child)
        forget(*previous);
    if (child && ar.Has(EDAX_DATA | EDAX_READ)) {
        RefPtr<Widget> loaded = child;
        forget(*loaded);
        adopt(*loaded);
    }
}

} // namespace Gui
