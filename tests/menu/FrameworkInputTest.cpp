// The framework's input dispatch on a clock of the test's own: double
// clicks, cursor moves, wheel steps, the focused widget and the listeners.
#include "menu/Framework.h"

#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::Framework;

// The fixture replaces the framework's clock with the member now, so a test sets the time of an
// event by assigning it. The framework is a process-wide instance, which is why every test builds
// it in SetUp and destroys it in TearDown.
class FrameworkInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The double click test runs SetUp again for each case, so events left by the case before
        // must go.
        events.clear();
        framework = &Framework::getInstance();
        // The lambda reads now at each call, not a copy taken here. It refers to the fixture,
        // which outlives the framework because TearDown destroys the framework first.
        framework->setClock([this] { return now; });
        cursor = Gui::Cursor::create();
        framework->setCursor(cursor.Get());
        cursor->setPosition({50.0f, 50.0f});
        root = Gui::Widget::create();
        // The screen gives the framework an input root, without which a release makes no click.
        framework->showScreen(root.Get());
        cursor->signalClick.connect([this] { events.push_back("click"); });
        cursor->signalDoubleClick.connect([this] { events.push_back("double"); });
    }
    void TearDown() override { Framework::destroy(); }

    // The time and the position must be set before the release, as both decide whether it pairs
    // with the click before it. No press is sent: the release alone makes the event.
    void releaseAt(float time, float2 point)
    {
        now = time;
        cursor->setPosition(point);
        framework->onLButtonRelease();
    }

    Framework* framework = nullptr;
    float now = 0.0f;
    RefPtr<Gui::Cursor> cursor;
    RefPtr<Gui::Widget> root;
    std::vector<std::string> events;
};

TEST_F(FrameworkInput, LeftReleasesMakeClicksAndDoubleClicksByTimeAndDistance)
{
    struct Release {
        float time;
        float2 point;
    };
    struct Case {
        const char* name;
        std::vector<Release> releases;
        std::vector<std::string> expected;
    };
    // A pair may be up to and including 0.5 apart in time, and must differ by less than 1 on each
    // axis taken separately: 0.99 both across and down still pairs, though the straight distance
    // is about 1.4. A double click ends its pair, so a third quick release is a plain click. The
    // cases one unit away send three releases and expect two clicks, so a release may also pass
    // without an event.
    const Case cases[] = {
        {"half a second apart", {{10.0f, {40, 40}}, {10.5f, {40, 40}}}, {"click", "double"}},
        {"a little more than half a second", {{10.0f, {40, 40}}, {10.51f, {40, 40}}}, {"click", "click"}},
        {"third release after a double click", {{10.0f, {40, 40}}, {10.1f, {40, 40}}, {10.2f, {40, 40}}},
         {"click", "double", "click"}},
        {"just under a unit away", {{10.0f, {40, 40}}, {10.1f, {40.99f, 40.99f}}}, {"click", "double"}},
        {"one unit away across", {{10.0f, {40, 40}}, {10.1f, {41, 40}}, {10.2f, {41, 40}}}, {"click", "click"}},
        {"one unit away down", {{10.0f, {40, 40}}, {10.1f, {40, 39}}, {10.2f, {40, 39}}}, {"click", "click"}},
        // No click yet: the first release is never the second of a pair,
        // however early the clock.
        {"first release at the start", {{0.0f, {40, 40}}, {0.6f, {40, 40}}}, {"click", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework remembers the last click, which could pair with the first release of the
        // next case. Destroying it and setting up again gives each case a new framework, cursor
        // and screen.
        TearDown();
        SetUp();
        for (const Release& release : c.releases)
            releaseAt(release.time, release.point);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(FrameworkInput, ReleasesWithoutAnInputRootMakeNoClicks)
{
    // Taking the screen away leaves no input root. The two releases would otherwise be close
    // enough in time and place for a click and a double click.
    framework->showScreen(nullptr);
    releaseAt(10.0f, {40, 40});
    releaseAt(10.1f, {40, 40});
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(cursor->isLMousePressed());
}

TEST_F(FrameworkInput, MovesScaleByTheInputUnitAndStopAtTheEdges)
{
    struct Case {
        float2 from;
        float dx, dy;
        float2 to;
    };
    // A movement is multiplied by 200 and the result is held between 0 and 100 on each axis. From
    // 50, 50 the input 0.01, -0.02 moves by 2 and -4 to 52, 46. From 10, 90 the input -0.2, 0.2
    // would reach -30, 130 and stops at 0, 100.
    const Case cases[] = {
        {{50, 50}, 0.01f, -0.02f, {52, 46}},
        {{50, 50}, 1.0f, 0.0f, {100, 50}},
        {{50, 50}, 0.0f, 1.0f, {50, 100}},
        {{10, 90}, -0.2f, 0.2f, {0, 100}},
        {{0, 0}, -1.0f, -1.0f, {0, 0}},
    };
    std::vector<float2> seen;
    root->signalMouseMove.connect([&seen](float x, float y) { seen.push_back({x, y}); });
    for (const Case& c : cases) {
        seen.clear();
        cursor->setPosition(c.from);
        framework->onMouseMove(c.dx, c.dy);
        EXPECT_NEAR(cursor->position().x, c.to.x, 1e-4f) << c.dx;
        EXPECT_NEAR(cursor->position().y, c.to.y, 1e-4f) << c.dy;
        // The last case pushes against the corner and leaves the cursor where it was, yet the
        // screen still hears one move. What counts is a movement in the input, not a change of
        // position.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].x, c.to.x, 1e-4f);
        EXPECT_NEAR(seen[0].y, c.to.y, 1e-4f);
    }
    seen.clear();
    framework->onMouseMove(0.0f, 0.0f);
    EXPECT_TRUE(seen.empty()) << "no movement, no event";
}

TEST_F(FrameworkInput, WheelDeltasBecomeWholeStepsAndTooSmallOnesNothing)
{
    // Steps are cut toward zero: -0.3 gives none, where rounding down would give -1. A delta of
    // 1.0 arrives as one event of two steps, not as two events.
    const std::pair<float, std::vector<int32_t>> cases[] = {
        {0.3f, {}}, {-0.3f, {}}, {0.36f, {1}}, {-0.36f, {-1}}, {1.0f, {2}}, {0.0f, {}},
    };
    std::vector<int32_t> cursorSteps, rootSteps;
    cursor->signalWheelScroll.connect([&cursorSteps](int32_t steps) { cursorSteps.push_back(steps); });
    root->signalWheelScroll.connect([&rootSteps](int32_t steps) { rootSteps.push_back(steps); });
    for (const auto& [delta, steps] : cases) {
        // The slots stay connected through all cases, so both records are emptied before each
        // delta.
        cursorSteps.clear();
        rootSteps.clear();
        framework->onWheelScroll(delta);
        EXPECT_EQ(cursorSteps, steps) << delta;
        EXPECT_EQ(rootSteps, steps) << delta;
    }
}

TEST_F(FrameworkInput, PointerEventsReachTheCursorThenTheTopModalLayer)
{
    RefPtr<Gui::Widget> dialog = Gui::Widget::create();
    framework->pushModal(dialog.Get(), false);
    std::vector<std::string> order;
    cursor->signalRButtonPress.connect([&order] { order.push_back("cursor"); });
    root->signalRButtonPress.connect([&order] { order.push_back("screen"); });
    // The slot goes on the layer that pushModal made around the dialog, because that container,
    // not the dialog, is the input root.
    framework->modalLayers().back()->signalRButtonPress.connect([&order] { order.push_back("layer"); });
    framework->onRButtonPress();
    EXPECT_EQ(order, (std::vector<std::string>{"cursor", "layer"}));
    order.clear();
    // Hiding the dialog removes its layer, so the screen becomes the input root again without
    // another call.
    dialog->hide();
    framework->onRButtonPress();
    EXPECT_EQ(order, (std::vector<std::string>{"cursor", "screen"})) << "the screen again once the dialog hides";
}

// The listener writes to the same log as the widget's slots, so one list shows the order between
// them. It keeps a reference, and the log must outlive it.
class Listener : public Gui::InputListener {
public:
    explicit Listener(std::vector<std::string>& log) : log(log) {}
    void onKey(int character) override { log.push_back("listener " + std::to_string(character)); }
    std::vector<std::string>& log;
};

TEST_F(FrameworkInput, KeysGoToTheFocusedWidgetAndTypedCharactersToTheListenersAfterIt)
{
    std::vector<std::string> log;
    Listener listener(log);
    framework->addInputListener(&listener);
    RefPtr<Gui::Widget> edit = Gui::Widget::create();
    edit->signalKeyPress.connect([&log](uint32_t key) { log.push_back("press " + std::to_string(key)); });
    edit->signalVirtualKeyPress.connect([&log](uint32_t key) { log.push_back("virtual " + std::to_string(key)); });
    edit->signalKeyRelease.connect([&log](uint32_t key) { log.push_back("release " + std::to_string(key)); });

    // There is no focused widget yet. The typed character, 97 for 'a', still reaches the listener,
    // while the virtual key reaches nobody.
    framework->onKeyPress('a');
    framework->onVirtualKeyPress(37);
    EXPECT_EQ(log, (std::vector<std::string>{"listener 97"})) << "no focus: only the listeners";

    log.clear();
    edit->setFocus();
    EXPECT_TRUE(framework->isFocused(edit.Get()));
    EXPECT_FALSE(framework->isKeyboardCaptured());
    // Focus alone does not capture the keyboard; the focused widget must also have this flag set.
    edit->setCapturesKeyboard(true);
    EXPECT_TRUE(framework->isKeyboardCaptured());
    framework->onKeyPress('b');
    framework->onVirtualKeyPress(37);
    framework->onKeyRelease(38);
    // The widget hears 'b', code 98, before the listener does. Virtual key presses and key
    // releases go to the widget and are not passed to the listener.
    EXPECT_EQ(log, (std::vector<std::string>{"press 98", "listener 98", "virtual 37", "release 38"}));

    log.clear();
    // The framework was given a plain pointer to a local of this test and lives on until TearDown,
    // so the listener is taken off before it goes out of scope.
    framework->removeInputListener(&listener);
    edit->cancelFocus();
    EXPECT_EQ(framework->getFocused(), nullptr);
    framework->onKeyPress('c');
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameworkInput, FocusMovesWithLoseAndTakeEventsAndAScreenChangeDropsIt)
{
    RefPtr<Gui::Widget> first = Gui::Widget::create();
    RefPtr<Gui::Widget> second = Gui::Widget::create();
    std::vector<std::string> log;
    first->signalTakeFocus.connect([&log] { log.push_back("first takes"); });
    first->signalLooseFocus.connect([&log] { log.push_back("first loses"); });
    second->signalTakeFocus.connect([&log] { log.push_back("second takes"); });
    framework->setFocus(first.Get());
    // Focusing the widget that already has the focus sends no event, so the log holds a single
    // take for the first widget.
    framework->setFocus(first.Get());
    framework->setFocus(second.Get());
    // The old widget hears its loss before the new one hears that it has the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"first takes", "first loses", "second takes"}));
    // The same screen is shown again, and even that drops the focus.
    framework->showScreen(root.Get());
    EXPECT_EQ(framework->getFocused(), nullptr);
}

} // namespace
