/*
 * Keeps one value within a range and shows it as a thumb on a track between two arrow buttons.
 * Arrow clicks and thumb drags both go through setValue, which clamps, moves the thumb and then
 * emits SignalScroll, or does nothing when the value stays the same. init builds the parts and
 * must come before their use. Orientation 0 is horizontal, where setScale sizes the thumb by the
 * scale; orientation 1 is vertical, where squareParts makes arrows and thumb square.
 */
#include "gui/ScrollBar.h"

#include "edax/RecordField.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"

#include <algorithm>

namespace Gui {

namespace {

const char* const kScrollBarFamily = "ScrollBar";

// An arrow or thumb button whose icon sits centred in a holder of its own.
RefPtr<Image> MakeIconHolder(Button& button)
{
    RefPtr<GenericContainer> holder = GenericContainer::create();
    RefPtr<Image> icon = Image::create();
    button.setChild(holder.Get());
    holder->addChildAnchored(icon.Get(), _PIVOT::Center, 0.0f, false);
    return icon;
}

} // namespace

// Falls back to 1 without a graphics API or with a zero height, which would otherwise divide by
// zero. 1920 x 1080 gives about 1.78.
float ScreenAspect()
{
    return g_pAPI3D && g_pAPI3D->m_nBackBufferHeight > 0
               ? float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight)
               : 1.0f;
}

RefPtr<HScrollBar> HScrollBar::create()
{
    return adoptNew(new HScrollBar);
}

RefPtr<VScrollBar> VScrollBar::create()
{
    return adoptNew(new VScrollBar);
}

ScrollBar::~ScrollBar()
{
    // Cut while the bar is still whole, so no size change of the thumb during teardown reaches
    // rescale.
    thumbSizeConnection.disconnect();
}

void ScrollBar::init()
{
    // Set before the parts are made, because setFamily below already places the thumb from them.
    value = 0.0f;
    rangeMin = 0.0f;
    rangeMax = 1.0f;
    scale = 0.1f;
    increment = 0.1f;
    Bin::init();

    RefPtr<Box> box;
    if (getOrientation() == 0)
        box = HBox::create();
    else
        box = VBox::create();
    RefPtr<StretchingContainer> middle = StretchingContainer::create();
    first = Button::create();
    background = Image::create();
    m_bar.track = GenericContainer::create();
    m_bar.button = Button::create();
    second = Button::create();
    firstIcon = MakeIconHolder(*first);
    thumbIcon = MakeIconHolder(*m_bar.button);
    secondIcon = MakeIconHolder(*second);
    // The empty name selects the default family. It has to follow the creation of the parts, since
    // setFamily skips those that are null.
    setFamily(StringA());

    setChild(box.Get());
    box->packEnd(first.Get(), true, Box::Shrink, 0.0f, 0.0f);
    box->packEnd(middle.Get(), true, Box::Expand, 0.0f, 0.0f);
    box->packEnd(second.Get(), true, Box::Shrink, 0.0f, 0.0f);
    background->setSizeRequest(0.0f, 0.0f);
    middle->addChild(background.Get(), 0.0f);
    middle->addChild(m_bar.track.Get(), 1.0f);
    m_bar.track->addChild(m_bar.button.Get(), {0.0f, 0.0f}, 0.0f, false);

    first->signalClick.connect(sigc::mem_fun(*this, &ScrollBar::stepBack));
    second->signalClick.connect(sigc::mem_fun(*this, &ScrollBar::stepForward));
    m_bar.button->signalLButtonPress.connect(sigc::mem_fun(*this, &ScrollBar::onSliderPress));
    // Connected once the tree is built, so packing the parts does not trigger it. The thumb's own
    // connection is kept because setScale has to block it.
    m_bar.track->signalSizeChange.connect(sigc::mem_fun(*this, &ScrollBar::rescale));
    thumbSizeConnection = m_bar.button->signalSizeChange.connect(sigc::mem_fun(*this, &ScrollBar::rescale));
    SignalScroll.connect(sigc::mem_fun(*this, &ScrollBar::onScroll));
}

void ScrollBar::onScroll() {}

void ScrollBar::stepBack()
{
    setValue(value - increment);
}

void ScrollBar::stepForward()
{
    setValue(value + increment);
}

void ScrollBar::onSliderPress()
{
    // The drag reports a fraction of the track: in a range of 10 to 30, t = 0.25 sets 15.
    m_bar.beginDrag(*this, [this](float t) { setValue(rangeMin + (rangeMax - rangeMin) * t); });
}

void ScrollBar::setValue(float newValue)
{
    const float clamped = std::max(rangeMin, std::min(newValue, rangeMax));
    // A step at either end stops here, and so does a listener that sets the same value again,
    // which would otherwise recurse.
    if (clamped == value)
        return;
    value = clamped;
    moveThumb();
    SignalScroll.emit();
}

void ScrollBar::setRange(float newMin, float newMax)
{
    rangeMin = newMin;
    // A maximum below the minimum collapses the range to a single point instead of inverting it.
    rangeMax = std::max(newMax, newMin);
    setValue(value);
    // Needed even when setValue returns early: value 5 stays 5 when 0..10 becomes 0..20, but its
    // fraction drops from 0.5 to 0.25.
    moveThumb();
}

void ScrollBar::setScale(float newScale)
{
    scale = std::min(newScale, rangeMax - rangeMin);
    // The thumb's size signal leads to rescale, so it is held back while this method changes that
    // size.
    thumbSizeConnection.block();
    // An empty range would divide by zero. A track 40 wide with a scale of 0.1 in 0..1 gives a
    // thumb 4 wide.
    if (rangeMax != rangeMin && getOrientation() == 0 && m_bar.track && m_bar.button) {
        const float2 track = m_bar.track->size();
        m_bar.button->setSizeRequest(track.x * scale / (rangeMax - rangeMin), track.y);
    }
    thumbSizeConnection.unblock();
    moveThumb();
}

void ScrollBar::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kScrollBarFamily) : name;
    const bool horizontal = getOrientation() == 0;
    // Part names grow from the family, down to "ScrollBar.Horizontal.Left.Icon" for the first
    // arrow's icon.
    const StringA base = family + (horizontal ? ".Horizontal" : ".Vertical");
    const StringA firstName = base + (horizontal ? ".Left" : ".Up");
    const StringA secondName = base + (horizontal ? ".Right" : ".Down");
    const StringA thumbName = base + ".Slider";
    if (background)
        background->setBitmap(base + ".Background", true);
    if (first)
        first->setFamily(firstName);
    if (second)
        second->setFamily(secondName);
    if (m_bar.button)
        m_bar.button->setFamily(thumbName);
    if (thumbIcon)
        thumbIcon->setBitmap(thumbName + ".Icon", true);
    if (firstIcon)
        firstIcon->setBitmap(firstName + ".Icon", true);
    if (secondIcon)
        secondIcon->setBitmap(secondName + ".Icon", true);
    moveThumb();
}

void ScrollBar::moveThumb()
{
    m_bar.place(RangeFraction(value, rangeMin, rangeMax, kRangeTolerance));
}

void ScrollBar::onSizeChange()
{
    Bin::onSizeChange();
    if (getOrientation() == 1)
        squareParts();
}

void ScrollBar::squareParts()
{
    // Square on screen: a height of the width times the screen's aspect.
    if (!first || !second || !m_bar.button)
        return;
    const float aspect = ScreenAspect();
    const float firstWidth = first->size().x;
    // Units are percent of each screen side: at 1920 x 1080 a width of 2 is 38.4 pixels, and a
    // height of 2 * 1.78 is about as many.
    first->setSizeRequest(firstWidth, firstWidth * aspect);
    const float width = second->size().x;
    second->setSizeRequest(width, width * aspect);
    m_bar.button->setSizeRequest(width, width * aspect);
}

void ScrollBar::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    RecordField(ar, family, "family");
    RecordField(ar, value, "value");
    RecordField(ar, rangeMin, "range_min");
    RecordField(ar, rangeMax, "range_max");
    RecordField(ar, scale, "scale");
    RecordField(ar, increment, "increment");
    if (!ar.Has(EDAX_FILL_TREE))
        RecordField(ar, m_bar.captureOffset, "slider_capture_offset");
    if ((ar.Has(EDAX_READ) && ar.Has(EDAX_DATA)) || (ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE))) {
        // The fields were transferred past the setters, so looks, thumb size and limits are
        // applied again here.
        setFamily(family);
        setScale(scale);
        value = std::max(rangeMin, std::min(value, rangeMax));
        moveThumb();
        // Emitted by hand, since setValue would stay silent for a value already within the range.
        SignalScroll.emit();
    }
}

void ScrollBar::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    Bin::scriptSignals(signals);
    signals.push_back(&SignalScroll);
}

} // namespace Gui
