/*
 * Builds a slider from a background picture and a track with a draggable button, and keeps the
 * button in step with a value. Dragging and outside callers both go through setValue, which snaps,
 * clamps, moves the knob and then signals. Changes of range, family or of the track's or knob's
 * size only place the knob again. The parts exist only after init().
 */
#include "gui/SliderBar.h"

#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

const char* const kSliderFamily = "SliderBar";

} // namespace

RefPtr<HSliderBar> HSliderBar::create()
{
    return adoptNew(new HSliderBar);
}

RefPtr<VSliderBar> VSliderBar::create()
{
    return adoptNew(new VSliderBar);
}

SliderBar::~SliderBar()
{
    // The button may outlive the slider if held elsewhere, and must not call back into it.
    knobSizeConnection.disconnect();
}

void SliderBar::init()
{
    value = 0.0f;
    rangeMin = 0.0f;
    rangeMax = 1.0f;
    step = 0.1f;
    Bin::init();

    // Across the slider: the groove and knob stand in a box of the other
    // direction, so the slider keeps the groove's thickness.
    RefPtr<Box> box;
    if (getOrientation() == 0)
        box = VBox::create();
    else
        box = HBox::create();
    RefPtr<StretchingContainer> middle = StretchingContainer::create();
    background = Image::create();
    m_bar.track = GenericContainer::create();
    m_bar.button = Button::create();
    // Comes after the parts are made, since it sets pictures only on those that exist, and before
    // the size request below, which reads the background's size.
    setFamily(StringA());

    background->setSizeRequest(background->size());
    middle->addChild(background.Get(), 0.0f);
    middle->addChild(m_bar.track.Get(), 1.0f);
    m_bar.track->addChild(m_bar.button.Get(), {0.0f, 0.0f}, 0.0f, true);
    m_bar.button->signalLButtonPress.connect(sigc::mem_fun(*this, &SliderBar::onSliderPress));
    m_bar.track->signalSizeChange.connect(sigc::mem_fun(*this, &SliderBar::moveKnob));
    knobSizeConnection = m_bar.button->signalSizeChange.connect(sigc::mem_fun(*this, &SliderBar::moveKnob));
    box->packEnd(middle.Get(), true, Box::Shrink, 0.0f, 0.0f);
    setChild(box.Get());
    signalValueChange.connect(sigc::mem_fun(*this, &SliderBar::onValueChange));
}

void SliderBar::onValueChange() {}

void SliderBar::onSliderPress()
{
    // The drag's fraction is mapped onto the range: 0.5 within 10 to 20 asks for 15, which
    // setValue may still snap.
    m_bar.beginDrag(*this, [this](float t) { setValue(rangeMin + (rangeMax - rangeMin) * t); });
}

void SliderBar::setValue(float newValue)
{
    float v = newValue;
    // Multiples of the step from 0, not from the range's start.
    if (step > 0.0f)
        v = std::floor((v + step * 0.5f) / step) * step;
    // Clamping comes last, so an end that is no multiple of the step can be reached: with step
    // 0.25 and maximum 0.9, 1.0 becomes 0.9.
    v = std::max(std::min(v, rangeMax), rangeMin);
    if (v == value)
        return;
    // The value and knob are updated before the signal, so handlers see the new state.
    value = v;
    moveKnob();
    signalValueChange.emit();
}

void SliderBar::setRange(float newMin, float newMax)
{
    rangeMin = newMin;
    // A maximum below the minimum collapses the range to the minimum.
    rangeMax = std::max(newMax, newMin);
    moveKnob();
}

void SliderBar::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kSliderFamily) : name;
    const StringA base = family + (getOrientation() == 0 ? ".Horizontal" : ".Vertical");
    if (background)
        background->setBitmap(base + ".Background", true);
    if (m_bar.button)
        m_bar.button->setFamily(base + ".Slider");
    moveKnob();
}

bool SliderBar::isSliderVisible() const
{
    return m_bar.button && m_bar.button->visibleFlag();
}

void SliderBar::setSliderVisible(bool flag)
{
    if (m_bar.button)
        m_bar.button->show(flag);
}

void SliderBar::moveKnob()
{
    // Only an empty range, not a narrow one, leaves the knob at the start.
    m_bar.place(rangeMax == rangeMin ? 0.0f : (value - rangeMin) / (rangeMax - rangeMin));
}

} // namespace Gui
