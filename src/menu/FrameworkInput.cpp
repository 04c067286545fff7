#include "menu/Framework.h"

#include "config/ProfileManager.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "screens/IngameScreen.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// A move of one input unit crosses this many GUI units at sensitivity 0.
constexpr float kMoveScale = 100.0f * 0.5f * 4.0f;
// Wheel steps per unit of the input system's wheel delta.
constexpr float kWheelSteps = 2.7777777f;
constexpr float kDoubleClickSeconds = 0.5f;
// Two releases closer than this on both axes are at one point.
constexpr float kDoubleClickDistance = 1.0f;

} // namespace

template <class Deliver>
void Framework::dispatch(Deliver&& deliver)
{
    // Each receiver is held while it handles the event: a handler may change
    // the pages or layers.
    if (RefPtr<Widget> pointer = cursor)
        deliver(*pointer);
    if (RefPtr<Widget> root = getInputRoot())
        deliver(*root);
    if (RefPtr<Widget> debug = debugLayer; debug && debug->visibleFlag())
        deliver(*debug);
}

float2 Framework::cursorAfterMove(float dx, float dy) const
{
    const float s = std::pow(4.0f, CurrentGameOptions().fSensitivity);
    const float2 from = cursor->position();
    return {std::clamp(from.x + dx * kMoveScale * s, 0.0f, 100.0f),
            std::clamp(from.y + dy * kMoveScale * s, 0.0f, 100.0f)};
}

void Framework::onMouseMove(float dx, float dy)
{
    if (!cursor || (dx == 0.0f && dy == 0.0f))
        return;
    const float2 to = cursorAfterMove(dx, dy);
    cursor->setPosition(to);
    dispatch([to](Widget& widget) { widget.sendMouseMove(to.x, to.y); });
}

bool Framework::takesClickAfterMove(float dx, float dy) const
{
    if (!cursor || !cursor->visibleFlag() || !ingameScreen || !modals.empty() || !isRoot(ingameScreen.Get()))
        return false;
    return ingameScreen->mapTakesClickAt(cursorAfterMove(dx, dy));
}

void Framework::onWheelScroll(float delta)
{
    const auto steps = static_cast<int32_t>(delta * kWheelSteps);
    if (steps == 0)
        return;
    dispatch([steps](Widget& widget) { widget.sendWheel(steps); });
}

void Framework::onLButtonPress()
{
    dispatch([](Widget& widget) { widget.send(WidgetEvent::LButtonPress); });
}

void Framework::onLButtonRelease()
{
    if (RefPtr<Widget> pointer = cursor)
        pointer->send(WidgetEvent::LButtonRelease);
    if (RefPtr<Widget> root = getInputRoot()) {
        root->send(WidgetEvent::LButtonRelease);
        detectDoubleClick();
    }
    if (RefPtr<Widget> debug = debugLayer; debug && debug->visibleFlag())
        debug->send(WidgetEvent::LButtonRelease);
}

void Framework::detectDoubleClick()
{
    if (!cursor)
        return;
    RefPtr<Cursor> pointer = cursor;
    const float now = realTime();
    const float2 point = pointer->position();
    if (now - lastClickTime <= kDoubleClickSeconds) {
        // The pair is used up whether or not it was near enough: the next
        // release starts a new one.
        lastClickTime = -std::numeric_limits<float>::infinity();
        if (std::fabs(point.x - lastReleasePoint.x) < kDoubleClickDistance &&
            std::fabs(point.y - lastReleasePoint.y) < kDoubleClickDistance)
            pointer->send(WidgetEvent::DoubleClick);
    } else {
        lastClickTime = now;
        pointer->signalClick.emit();
    }
    lastReleasePoint = point;
}

void Framework::onRButtonPress()
{
    dispatch([](Widget& widget) { widget.send(WidgetEvent::RButtonPress); });
}

void Framework::onRButtonRelease()
{
    dispatch([](Widget& widget) { widget.send(WidgetEvent::RButtonRelease); });
}

void Framework::onMButtonPress()
{
    dispatch([](Widget& widget) { widget.send(WidgetEvent::MButtonPress); });
}

void Framework::onMButtonRelease()
{
    dispatch([](Widget& widget) { widget.send(WidgetEvent::MButtonRelease); });
}

void Framework::onKeyPress(uint32_t character)
{
    if (RefPtr<Widget> target = focused)
        target->sendKeyPress(character);
    // By index: a listener may leave the list from its own handler.
    for (size_t i = 0; i < inputListeners.size(); ++i)
        inputListeners[i]->onKey(static_cast<int>(character));
}

void Framework::onVirtualKeyPress(uint32_t key)
{
    if (RefPtr<Widget> target = focused)
        target->sendVirtualKeyPress(key);
}

void Framework::onKeyRelease(uint32_t key)
{
    if (RefPtr<Widget> target = focused)
        target->sendKeyRelease(key);
}

bool Framework::isKeyboardCaptured() const
{
    return focused && focused->getCapturesKeyboard();
}

} // namespace Gui
