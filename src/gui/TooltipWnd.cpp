#include "gui/TooltipWnd.h"

#include "config/FrameValues.h"
#include "gui/Skin.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

const StringA& OrDefaultLook(const StringA& name)
{
    static const StringA s_default(TooltipWnd::kDefaultLook);
    return name.IsEmpty() ? s_default : name;
}

} // namespace

TooltipWnd::~TooltipWnd() = default;

RefPtr<TooltipWnd> TooltipWnd::create()
{
    return adoptNew(new TooltipWnd);
}

void TooltipWnd::init()
{
    GenericContainer::init();
    text = StringA();
    background = Image::create();
    label = Label::create();
    dueTime = 0.0f;
    fixedPosition = false;
    offset = kNoOffset;
    unparent();
    // Clicks always reach the widgets under the window.
    switchPickable(false);
}

void TooltipWnd::render(Renderer& renderer)
{
    if (CurrentFrame().fRealTime < dueTime)
        return;
    GenericContainer::render(renderer);
}

void TooltipWnd::setText(const StringA& id)
{
    text = id;
    const Skin::Tooltip& record = Skin::getInstance().getTooltip(id.View());
    background->setBitmap(OrDefaultLook(record.background), true);
    label->setStyle(OrDefaultLook(record.style));
    label->setText(record.text.c_str());
    // A short text keeps its own width; a longer one wraps at the record's.
    label->setSizeRequest(std::min(label->size().x, float(record.maxWidth)), -1.0f);
    assemble();
}

void TooltipWnd::setLook(const StringA& bitmap, const StringA& style)
{
    background->setBitmap(bitmap, true);
    label->setStyle(style);
    label->setSizeRequest(label->size().x, -1.0f);
    assemble();
}

void TooltipWnd::setLabelText(const StringA& labelText)
{
    label->setText(labelText.c_str());
    label->setSizeRequest(-1.0f, -1.0f);
}

void TooltipWnd::setOffset(float2 point)
{
    fixedPosition = true;
    offset = point;
}

void TooltipWnd::assemble()
{
    // What is left of an earlier assembly goes first, so that the window
    // holds one background and one label however often it is given a text.
    clear();
    // The label's desired size is what a box packed around it measures.
    const float2 textSize = label->getDesiredSize();
    const float width = textSize.x + kMargin;
    const float height = textSize.y + kMargin;

    RefPtr<StretchingContainer> backdrop = StretchingContainer::create();
    backdrop->setSizeRequest(width, height);
    backdrop->addChild(background.Get(), 0.0f);

    setSizeRequest(width, height);
    addChildAnchored(backdrop.Get(), _PIVOT::Center, 0.0f, true);
    addChildAnchored(label.Get(), _PIVOT::Center, 1.0f, true);
}

} // namespace Gui
