/*
 * Keeps a widget's rectangle, its link to its container, its tooltip window and its blink
 * highlight. Size changes run one way: a size request marks the desired size stale, the optimal
 * sizes are asked again, and the result passes through setSize into setRect, which notifies the
 * handlers and the parent. Rectangles are relative to the parent, so screen positions and clipping
 * are worked out by walking up the parent links.
 */
#include "gui/Widget.h"

#include "gui/Container.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/TooltipWnd.h"
#include "render/CAPID3D.h"
#include "gui/WidgetFactory.h"

namespace Gui {

namespace {

// Changes smaller than this (squared distance, GUI units) are not reported.
constexpr float kGeometryEpsilon = 0.001f;

// Leaves out the square root: a move of 0.03 gives 0.0009 and stays silent, one of 0.04 gives
// 0.0016 and is reported.
float SquaredDistance(float2 a, float2 b) noexcept
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

Widget::~Widget()
{
    // Cuts the pointer to this widget that startBlinking gave the image, should the image outlive
    // the widget.
    stopBlinking();
}

RefPtr<Widget> Widget::create()
{
    return adoptNewWidget(new Widget);
}

void Widget::init()
{
    lastReleaseTime = kNeverReleased;
    pickable = true;
    geometryLock = false;
    visible = true;
    pivot = _PIVOT::TopLeft;
    markDesiredSizeStale();
    // Comes last because it calls the virtual size methods and may send events. A request of -1
    // loses to an optimal size of 0.
    setSizeRequest(-1.0f, -1.0f);
}

void Widget::render(Renderer&) {}

float Widget::optimalWidth(float)
{
    return 0.0f;
}

float Widget::optimalHeight(float)
{
    return 0.0f;
}

float2 Widget::recalcDesiredSize()
{
    // A request is a minimum, not a fixed size: {50, -1} with optimal sizes of 0 gives {50, 0}.
    // The height is asked for the final width.
    const float width = std::max(optimalWidth(sizeRequest.y), sizeRequest.x);
    const float height = std::max(optimalHeight(width), sizeRequest.y);
    return {width, height};
}

float2 Widget::getDesiredSize()
{
    if (desiredSize.x < 0.0f || desiredSize.y < 0.0f)
        desiredSize = recalcDesiredSize();
    return desiredSize;
}

void Widget::applyDesiredSize()
{
    markDesiredSizeStale();
    const float2 desired = getDesiredSize();
    setSize(desired.x, desired.y);
}

bool Widget::CheckPointIn(float2 point)
{
    return globalRect().ptIn(point);
}

void Widget::setRect(const Rect& newRect)
{
    const float2 oldPoint = rect.basicPoint(pivot);
    const float2 oldSize = size();
    rect = newRect;
    if (geometryLock)
        return;
    // Positions are compared at the pivot, so a resize about the pivot counts only as a size
    // change.
    if (SquaredDistance(oldPoint, rect.basicPoint(pivot)) >= kGeometryEpsilon) {
        send(WidgetEvent::PositionChange);
        if (parent)
            parent->childChanged(this);
    }
    // The lock is read again since a handler or the parent may have set it meanwhile.
    if (!geometryLock && SquaredDistance(oldSize, size()) >= kGeometryEpsilon) {
        send(WidgetEvent::SizeChange);
        if (parent)
            parent->updateLayout(this);
    }
}

void Widget::setPosition(float2 point)
{
    setRect(Rect::fromBasicPoint(point, pivot, rect.width(), rect.height()));
}

void Widget::setSize(float width, float height)
{
    setRect(Rect::fromBasicPoint(rect.basicPoint(pivot), pivot, width, height));
}

void Widget::setSizeRequest(float width, float height)
{
    sizeRequest = {width, height};
    applyDesiredSize();
}

Rect Widget::globalRect() const
{
    return parent ? parent->globalRect().toGlobal(rect) : rect;
}

Rect Widget::clipRect() const
{
    if (!parent)
        return {0.0f, 0.0f, 100.0f, 100.0f};
    const Rect outer = parent->globalRect();
    const Rect client{outer.left + parent->leftBorderWidth(), outer.top + parent->topBorderWidth(),
                      outer.right - parent->rightBorderWidth(), outer.bottom - parent->bottomBorderWidth()};
    // A parent that has no parent itself ends the recursion with its client area; the 100 by 100
    // screen is not intersected in.
    return parent->parentContainer() ? client.intersected(parent->clipRect()) : client;
}

bool Widget::isVisibleInTree() const
{
    for (const Widget* pWidget = this; pWidget; pWidget = pWidget->parent)
        if (!pWidget->visible)
            return false;
    return true;
}

RefPtr<Container> Widget::getParent() const
{
    return RefPtr<Container>(parent);
}

RefPtr<Container> Widget::owner()
{
    Widget* pTop = this;
    while (pTop->parent)
        pTop = pTop->parent;
    return RefPtr<Container>(dynamic_cast<Container*>(pTop));
}

void Widget::setParent(Container* container)
{
    unparent();
    parent = container;
}

// Focus is given up even without a parent. The temporary reference is skipped at a count of 0,
// where releasing it again would destroy the widget.
void Widget::unparent()
{
    cancelFocus();
    Container* pOld = parent;
    if (!pOld)
        return;
    // The container may hold the last reference to this widget.
    RefPtr<Widget> keep(GetRefCount() > 0 ? this : nullptr);
    onUnparent();
    pOld->removeChild(this);
    parent = nullptr;
}

void Widget::forgetParent(const Container* container) noexcept
{
    if (parent == container)
        parent = nullptr;
}

void Widget::createTooltip()
{
    RefPtr<Widget> old = std::move(tooltip);
    // A window left on the tooltip layer would have nobody to take it off.
    if (old)
        old->unparent();
    tooltip = TooltipWnd::create();
}

void Widget::setTooltip(const StringA& key)
{
    if (key.IsEmpty())
        return;
    createTooltip();
    getTooltipWnd()->setText(key);
}

StringA Widget::getTooltip() const
{
    const TooltipWnd* pWindow = getTooltipWnd();
    return pWindow ? pWindow->getText() : StringA();
}

TooltipWnd* Widget::getTooltipWnd() const noexcept
{
    return static_cast<TooltipWnd*>(tooltip.Get());
}

void Widget::startBlinking(const StringA& bitmap, float value)
{
    // The margin is a tenth of the height plus 0.2, scaled vertically by the aspect ratio to be
    // equal in pixels. At height 10 on a 1920 by 1080 screen it is 1.2 across and about 2.13 down,
    // both about 23 pixels.
    const float pad = rect.height() * 0.1f + 0.2f;
    const float aspect = g_pAPI3D && g_pAPI3D->m_nBackBufferHeight > 0
                             ? float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight)
                             : 1.0f;
    if (!blinkImage) {
        RefPtr<Image> image = Image::create();
        image->setBitmap(bitmap, true);
        image->setColor(0u);
        blinkImage = image;
    }
    Image& image = static_cast<Image&>(*blinkImage);
    image.setBlink(this, value);
    image.setSizeRequest(rect.width() + 2.0f * pad, rect.height() + 2.0f * aspect * pad);
    const float2 corner = globalRect().topLeft();
    overlayRequest().emit(&image, {corner.x - pad, corner.y - aspect * pad});
}

void Widget::stopBlinking()
{
    if (!blinkImage)
        return;
    // The local reference keeps the image alive through the calls below; the emptied field makes
    // the next startBlinking create a new one.
    RefPtr<Widget> image = std::move(blinkImage);
    image->hide();
    static_cast<Image&>(*image).setBlink(nullptr, 0.0f);
}

} // namespace Gui
