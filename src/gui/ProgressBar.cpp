/*
 * Shows a value by sizing an indicator image inside a nested set of containers. setValue,
 * setRange, applySkin and the inner area's size signal all end in updateIndicator, which measures
 * that area anew each time. init must run first, since it makes the widgets these calls use.
 */
#include "gui/ProgressBar.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

RefPtr<HProgressBar> HProgressBar::create()
{
    return adoptNew(new HProgressBar);
}

RefPtr<VProgressBar> VProgressBar::create()
{
    return adoptNew(new VProgressBar);
}

ProgressBar::~ProgressBar()
{
    innerSizeConnection.disconnect();
}

void ProgressBar::init()
{
    value = previousValue = minimum = 0.0f;
    maximum = 100.0f;
    Bin::init();

    RefPtr<Box> box;
    if (orientation == 0)
        box = HBox::create();
    else
        box = VBox::create();
    RefPtr<StretchingContainer> layers = StretchingContainer::create();
    background = Image::create();
    inner = GenericContainer::create();
    indicator = Image::create();
    text = Label::create();

    setChild(box.Get());
    box->packEnd(layers.Get(), true, Box::Expand, 0.0f, 0.0f);
    background->setSizeRequest(0.0f, 0.0f);
    layers->addChild(background.Get(), 0.0f);
    layers->addChild(inner.Get(), 1.0f);
    inner->addChild(indicator.Get(), {0.0f, 0.0f}, 0.0f, false);
    inner->addChildAnchored(text.Get(), _PIVOT::Center, 0.0f, false);

    applySkin(StringA());
    text->setText(" ");
    updateIndicator();
    innerSizeConnection.disconnect();
    innerSizeConnection = inner->signalSizeChange.connect(sigc::mem_fun(*this, &ProgressBar::refresh));
}

void ProgressBar::applySkin(const StringA& newFamily)
{
    family = newFamily.IsEmpty() ? StringA(kDefaultFamily) : newFamily;
    const StringA sides = family + (orientation == 0 ? ".Horizontal" : ".Vertical");
    background->setBitmap(sides + ".Background", true);
    indicator->setBitmap(sides + ".Progress.Icon", true);
    updateIndicator();
}

void ProgressBar::setRange(float newMaximum)
{
    minimum = 0.0f;
    // A negative maximum gives the range 0..0, which updateIndicator draws as a full bar.
    maximum = std::max(newMaximum, 0.0f);
    // A value left above a lowered maximum would draw past the bar's end.
    value = std::max(minimum, std::min(value, maximum));
    updateIndicator();
}

void ProgressBar::setValue(float newValue)
{
    // Clamping before comparing makes repeated values out of range cost nothing: with 0..100, a
    // first 150 stores 100 and a second returns early.
    const float clamped = std::max(minimum, std::min(newValue, maximum));
    if (clamped == value)
        return;
    value = clamped;
    updateIndicator();
}

void ProgressBar::setText(const StringA& newText)
{
    if (orientation != 0)
        return;
    text->show(true);
    text->setText(newText.c_str());
    text->setSize(size().x, size().y);
}

void ProgressBar::refresh()
{
    updateIndicator();
}

void ProgressBar::updateIndicator()
{
    const Rect area = inner->globalRect();
    const float width = area.width(), height = area.height();
    const float extent = orientation == 0 ? width : height;
    // The unfilled length: 25 in 0..100 over an extent of 40 leaves 30. An empty range gives 0,
    // which also avoids a division by zero.
    const float rest = maximum == minimum ? 0.0f : (maximum - value) / (maximum - minimum) * extent;
    if (orientation == 0) {
        indicator->setSizeRequest(width - rest, height);
    } else if (value > previousValue) {
        // rest is also the offset from the top, so the bottom edge stays put: with 30 of 40
        // unfilled, a height of 10 sits at 30. Growing sizes first and shrinking moves first; with
        // the area unchanged, the indicator never ends short of the bottom between the two calls.
        indicator->setSizeRequest(width, height - rest);
        inner->moveChild(indicator.Get(), {0.0f, rest});
    } else {
        inner->moveChild(indicator.Get(), {0.0f, rest});
        indicator->setSizeRequest(width, height - rest);
    }
    previousValue = value;
}

} // namespace Gui
