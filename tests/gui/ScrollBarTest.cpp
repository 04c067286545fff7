// Scroll and slider bars: the value kept within the range and signalled only
// on a change, the page size, snapping, the thumb's place and length, and
// dragging the thumb through the mouse moves of the top widget.
#include "GuiTestSupport.h"

#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/ScrollBar.h"
#include "gui/SliderBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The tests make bars directly, set range, page and value, and count the signals through a
// connected lambda. The geometry tests request a size first, since the thumb's length and place
// follow from the track. Dragging puts a bar into a top container and plays the mouse, so a drag
// takes the same way through the container as real input. Scroll bars keep their value inside the
// range at all times. Slider bars snap and clamp when a value is set, but leave it alone when the
// range or step changes.
TEST(ScrollBar, TheValueStaysInTheRangeAndOnlyAChangeIsSignalled)
{
    struct Case {
        const char* name;
        float rangeMin, rangeMax, start;
        float set;
        float value;
        int signals;
    };
    // In the third case 12 is clamped to 10, which the bar already has, so no signal may follow.
    // Comparing before clamping would send one.
    const Case cases[] = {
        {"in range", 0, 10, 2, 4, 4, 1},
        {"the same value", 0, 10, 2, 2, 2, 0},
        {"clamped to the value it has", 0, 10, 10, 12, 10, 0},
        {"clamped below", 0, 10, 3, -5, 0, 1},
        {"clamped above", 0, 10, 3, 15, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Gui::HScrollBar> bar = Gui::HScrollBar::create();
        // The range has to come first, because the starting value is clamped to whatever range is
        // in force.
        bar->setRange(c.rangeMin, c.rangeMax);
        bar->setValue(c.start);
        int signals = 0;
        // Connected after the starting value is set, so only the call under test is counted.
        bar->SignalScroll.connect([&] { ++signals; });
        bar->setValue(c.set);
        EXPECT_FLOAT_EQ(bar->getValue(), c.value);
        EXPECT_EQ(signals, c.signals);
    }
}

TEST(ScrollBar, RangeScaleAndArrowsKeepTheirBounds)
{
    RefPtr<Gui::VScrollBar> bar = Gui::VScrollBar::create();
    int signals = 0;
    bar->SignalScroll.connect([&] { ++signals; });

    // A maximum below the minimum is raised to it; the value follows, once.
    bar->setRange(5, 2);
    EXPECT_FLOAT_EQ(bar->getRangeMin(), 5.0f);
    EXPECT_FLOAT_EQ(bar->getRangeMax(), 5.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 5.0f);
    // Both limits changed and the value moved to 5, but that makes one signal and not one for each
    // step.
    EXPECT_EQ(signals, 1);
    bar->setRange(5, 2);
    EXPECT_EQ(signals, 1) << "already 5";

    // The page is never more than the range.
    bar->setRange(0, 1);
    // The range 0..1 is 1 long, so a page of 10 is cut to 1.
    bar->setScale(10);
    EXPECT_FLOAT_EQ(bar->getScale(), 1.0f);
    bar->setScale(0.25f);
    EXPECT_FLOAT_EQ(bar->getScale(), 0.25f);

    // Arrows step by the increment and stop silently at the ends.
    bar->setIncrement(0.4f);
    bar->setValue(0);
    // The new range and setValue(0) have moved the value too, so the count starts again here.
    signals = 0;
    // From 0 the steps go to 0.4, 0.8 and then 1.2, which is clamped to 1. The third step still
    // changes the value and signals; the fourth does not.
    bar->stepForward();
    bar->stepForward();
    bar->stepForward();
    EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
    EXPECT_EQ(signals, 3);
    bar->stepForward();
    EXPECT_EQ(signals, 3);
    // The first button steps backwards by the same increment: 1 - 0.4 = 0.6.
    bar->firstButton()->signalClick.emit();
    EXPECT_FLOAT_EQ(bar->getValue(), 0.6f);
}

TEST(ScrollBar, AHorizontalThumbShowsThePageAndSitsAtItsFraction)
{
    RefPtr<Gui::HScrollBar> bar = Gui::HScrollBar::create();
    bar->setSizeRequest(40, 3);
    // The track's length is read from the bar, so the checks hold whatever room the end buttons
    // take.
    const float track = bar->track()->size().x;
    ASSERT_GT(track, 0.0f);
    bar->setRange(0, 10);
    // A page of 2.5 in a range of 10 makes the thumb a quarter of the track.
    bar->setScale(2.5f);
    const float thumb = bar->thumb()->size().x;
    EXPECT_FLOAT_EQ(thumb, track * 0.25f);
    EXPECT_FLOAT_EQ(bar->thumb()->size().y, bar->track()->size().y);
    bar->setValue(5);
    // The thumb's place is relative to the track. Value 5 of 10 is half of the way left free by
    // the thumb, not half of the track.
    EXPECT_FLOAT_EQ(bar->thumb()->windowRect().left, (track - thumb) * 0.5f);

    // A page of the whole range fills the track: the thumb stays at the start.
    bar->setScale(10);
    EXPECT_FLOAT_EQ(bar->thumb()->size().x, track);
    EXPECT_FLOAT_EQ(bar->thumb()->windowRect().left, 0.0f);

    // An empty range keeps the thumb's length and puts it at the start.
    bar->setScale(2.5f);
    bar->setRange(3, 3);
    // With minimum and maximum equal there is no fraction to compute, so a new page must leave the
    // length at the last usable one, the quarter from before.
    bar->setScale(1);
    EXPECT_FLOAT_EQ(bar->thumb()->size().x, track * 0.25f);
    EXPECT_FLOAT_EQ(bar->thumb()->windowRect().left, 0.0f);
}

TEST(ScrollBar, AVerticalThumbStaysSquareWhateverItsScale)
{
    RefPtr<Gui::VScrollBar> bar = Gui::VScrollBar::create();
    bar->setSizeRequest(3, 40);
    bar->setRange(0, 10);
    // From a small page to one as long as the range: a vertical thumb shows its place only, never
    // the page.
    for (float scale : {0.5f, 5.0f, 10.0f}) {
        SCOPED_TRACE(scale);
        bar->setScale(scale);
        const float2 thumb = bar->thumb()->size();
        // Sizes are in hundredths of the screen's width and height, so a shape that looks square
        // needs its height multiplied by the aspect.
        EXPECT_FLOAT_EQ(thumb.y, thumb.x * Gui::ScreenAspect());
        EXPECT_FLOAT_EQ(bar->secondButton()->size().y, bar->secondButton()->size().x * Gui::ScreenAspect());
    }
}

namespace {

// A bar in a screen-sized top container, dragged by its thumb.
template <class Bar>
class Dragging {
public:
    // The argument has been moved into the member by the time the body runs, so the body must use
    // m_bar.
    Dragging(RefPtr<Bar> bar, float2 size) : m_bar(std::move(bar))
    {
        // The container covers the whole screen, so pointer positions count the same for it as for
        // the screen.
        m_top->setSizeRequest(100, 100);
        m_top->addChild(m_bar.Get(), {10, 10}, 0, false);
        m_bar->setSizeRequest(size);
    }
    // Presses the thumb's middle, then moves the pointer by (dx, dy).
    void pressAndMove(Gui::Button& thumb, float dx, float dy)
    {
        // The thumb's rectangle in screen coordinates, as the pointer needs it; windowRect is
        // relative to the parent.
        const Gui::Rect grabbed = thumb.globalRect();
        m_cursor.position = {(grabbed.left + grabbed.right) * 0.5f, (grabbed.top + grabbed.bottom) * 0.5f};
        // The press carries no position of its own, so the stub's pointer has to be in place
        // before it is sent.
        m_top->send(Gui::WidgetEvent::LButtonPress);
        move(dx, dy);
    }
    // Moves add up: each starts from where the pointer was last, even if the thumb has stopped at
    // an end.
    void move(float dx, float dy)
    {
        m_cursor.position = {m_cursor.position.x + dx, m_cursor.position.y + dy};
        m_top->sendMouseMove(m_cursor.position.x, m_cursor.position.y);
    }
    void release() { m_top->send(Gui::WidgetEvent::LButtonRelease); }

private:
    // Declared first, so the stub exists before the container is created and is destroyed after
    // it.
    guitest::CursorStub m_cursor;
    RefPtr<Gui::GenericContainer> m_top = Gui::GenericContainer::create();
    RefPtr<Bar> m_bar;
};

} // namespace

TEST(ScrollBar, DraggingTheThumbFollowsThePointerAndStopsAtTheEnd)
{
    RefPtr<Gui::HScrollBar> bar = Gui::HScrollBar::create();
    Dragging<Gui::HScrollBar> drag(bar, {50, 4});
    bar->setRange(0, 10);
    bar->setScale(2);
    // The way the thumb can travel. Moving the pointer by this much runs through the whole range.
    const float free = bar->track()->size().x - bar->thumb()->size().x;
    ASSERT_GT(free, 0.0f);

    // A quarter of the way in a range of 10 gives 2.5. The 3 units down must not matter to a
    // horizontal bar.
    drag.pressAndMove(*bar->thumb(), free * 0.25f, 3);
    EXPECT_EQ(bar->thumb()->getState(), Gui::Button::STATE::Active);
    EXPECT_NEAR(bar->getValue(), 2.5f, 1e-4f);
    // Ten times the way overshoots by far. The value must be the maximum itself, without a
    // rounding error from the division.
    drag.move(free * 10, 0);
    EXPECT_EQ(bar->getValue(), 10.0f) << "exactly the maximum";

    // After the release the next move ends the drag.
    drag.release();
    drag.move(-free, 0);
    EXPECT_EQ(bar->getValue(), 10.0f);
    drag.move(-free, 0);
    EXPECT_EQ(bar->getValue(), 10.0f);
}

TEST(ScrollBar, AVerticalThumbIsDraggedAlongItsHeight)
{
    RefPtr<Gui::VScrollBar> bar = Gui::VScrollBar::create();
    Dragging<Gui::VScrollBar> drag(bar, {3, 60});
    bar->setRange(0, 4);
    const float free = bar->track()->size().y - bar->thumb()->size().y;
    ASSERT_GT(free, 0.0f);
    // Half the way in a range of 4 gives 2. The pointer also leaves the narrow bar sideways, and
    // the drag has to go on regardless.
    drag.pressAndMove(*bar->thumb(), 20, free * 0.5f);
    EXPECT_NEAR(bar->getValue(), 2.0f, 1e-4f);
    // Far past the top: the value stops at exactly 0.
    drag.move(0, -free * 3);
    EXPECT_EQ(bar->getValue(), 0.0f);
    drag.release();
}

TEST(ScrollBar, AFileRecordIsReappliedAndSignalledEvenWhenUnchanged)
{
    RefPtr<Gui::HScrollBar> bar = Gui::HScrollBar::create();
    int signals = 0;
    bar->SignalScroll.connect([&] { ++signals; });
    // The value 12 is cut to the maximum 5, although it stands before the range in the record. The
    // page 9 is cut to the range's length, 5 - 1 = 4.
    bar->LoadFromString("<root><family>ScrollBar</family><value val=\"12\"/><range_min val=\"1\"/>"
                        "<range_max val=\"5\"/><scale val=\"9\"/><increment val=\"0.5\"/></root>");
    EXPECT_FLOAT_EQ(bar->getValue(), 5.0f);
    EXPECT_FLOAT_EQ(bar->getScale(), 4.0f);
    EXPECT_FLOAT_EQ(bar->getIncrement(), 0.5f);
    // A record sets several fields but signals once.
    EXPECT_EQ(signals, 1);
    const std::string saved = bar->SaveToString().c_str();
    for (const char* key : {"family", "value", "range_min", "range_max", "scale", "increment"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << " in " << saved;

    // The value is 5 already, so setValue would stay silent. Loading signals nevertheless, and
    // listeners can rely on hearing of each load.
    bar->LoadFromString("<root><value val=\"5\"/><range_min val=\"1\"/><range_max val=\"5\"/></root>");
    EXPECT_EQ(signals, 2);
}

TEST(SliderBar, ValuesSnapToMultiplesOfTheStepFromZeroThenClamp)
{
    struct Case {
        float step;
        float set;
        float value;
    };
    // The value is set / step rounded to the nearest whole number, times the step, and then
    // clamped. 0.88 / 0.25 = 3.52 gives 4 steps, which is 1, and the range cuts that to 0.9. So a
    // result at an end of the range need not be a multiple of the step. A step of zero or less
    // turns snapping off.
    const Case cases[] = {
        {0.25f, 0.2f, 0.25f},
        {0.25f, 0.05f, 0.1f}, // to 0, then up to the minimum
        {0.25f, 0.88f, 0.9f}, // to 1, then down to the maximum
        {0.25f, 0.6f, 0.5f},
        {0.0f, 0.33f, 0.33f},
        {-1.0f, 0.47f, 0.47f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " set " << c.set);
        RefPtr<Gui::HSliderBar> slider = Gui::HSliderBar::create();
        slider->setRange(0.1f, 0.9f);
        // The step must be set before the value, since a later change of step does not snap a
        // value already there.
        slider->setStep(c.step);
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value);
    }
}

TEST(SliderBar, RangeAndStepChangesLeaveTheValueAlone)
{
    RefPtr<Gui::VSliderBar> slider = Gui::VSliderBar::create();
    int signals = 0;
    slider->signalValueChange.connect([&] { ++signals; });
    slider->setValue(0.7f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.7f);
    EXPECT_EQ(signals, 1);
    // The value 0.7 now lies outside the range and off the step, and it stays so without a signal
    // until a value is set again. A scroll bar would have clamped it.
    slider->setRange(0, 0.5f);
    slider->setStep(0.3f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.7f);
    EXPECT_EQ(signals, 1);
    slider->setRange(2, 1);
    // As with scroll bars, a maximum below the minimum is raised to it.
    EXPECT_FLOAT_EQ(slider->getRangeMax(), 2.0f);

    EXPECT_TRUE(slider->isSliderVisible());
    int hides = 0;
    slider->knob()->signalHide.connect([&] { ++hides; });
    slider->setSliderVisible(false);
    // Hiding a hidden knob changes nothing, so the knob's signal comes only once.
    slider->setSliderVisible(false);
    EXPECT_FALSE(slider->isSliderVisible());
    EXPECT_EQ(hides, 1);
}

TEST(SliderBar, ADraggedKnobJumpsFromStepToStep)
{
    RefPtr<Gui::HSliderBar> slider = Gui::HSliderBar::create();
    Dragging<Gui::HSliderBar> drag(slider, {50, 4});
    slider->setStep(0.25f);
    const float free = slider->track()->size().x - slider->knob()->size().x;
    ASSERT_GT(free, 0.0f);
    // The pointer stands at 0.3 of the way, and 0.3 / 0.25 = 1.2 rounds to one step.
    drag.pressAndMove(*slider->knob(), free * 0.3f, 0);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    // Now at 0.6 of the way: 2.4 steps round to two, which is 0.5.
    drag.move(free * 0.3f, 0);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    drag.move(free * 5, 0);
    EXPECT_EQ(slider->getValue(), 1.0f);
    drag.release();
}
