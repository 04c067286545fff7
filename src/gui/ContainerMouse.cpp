/*
 * Passes mouse input on to the child under the cursor and works out hovering and double clicks for
 * the container. Presses, releases and wheel steps go to whichever child lies there at that
 * moment. Moves also maintain the hovered child: it gets MouseEnter once, then the moves, and
 * MouseLeave when another child or none takes its place. While a child is hovered, a connection to
 * the owner's move signal lets leaveCheck notice a pointer that has left it.
 */
#include "gui/Container.h"

#include "config/FrameValues.h"
#include "gui/GuiSignals.h"

#include <cmath>

namespace Gui {

namespace {

// A second release farther than this from the first (GUI units, each axis)
// is no double click of a container.
constexpr float kDoubleClickReach = 1.0f;

} // namespace

void Container::forward(WidgetEvent event)
{
    // The counted reference keeps the child alive while its handlers run, even if one of them
    // removes it from the container.
    if (RefPtr<Widget> child = childAt(cursorPosition()))
        child->send(event);
}

void Container::onLButtonPress()
{
    setFocus();
    if (tooltip)
        hideTooltip();
    forward(WidgetEvent::LButtonPress);
}

void Container::onLButtonRelease()
{
    const float now = CurrentFrame().fRealTime;
    const float2 cursor = cursorPosition();
    // Time and both axes must agree. After a release at x 10, one at 10.5 can complete the pair,
    // but one at 11 cannot, since the reach itself is excluded.
    if (std::fabs(now - lastReleaseTime) <= kDoubleClickSeconds &&
        std::fabs(cursor.x - lastReleasePos.x) < kDoubleClickReach &&
        std::fabs(cursor.y - lastReleasePos.y) < kDoubleClickReach) {
        signalDoubleClick.emit();
        // The pair is used up, so a third quick release starts a new one.
        lastReleaseTime = kNeverReleased;
    } else {
        lastReleaseTime = now;
    }
    forward(WidgetEvent::LButtonRelease);
    lastReleasePos = cursor;
}

void Container::onMButtonPress()
{
    if (tooltip)
        hideTooltip();
    forward(WidgetEvent::MButtonPress);
}

void Container::onMButtonRelease()
{
    forward(WidgetEvent::MButtonRelease);
}

void Container::onRButtonPress()
{
    if (tooltip)
        hideTooltip();
    forward(WidgetEvent::RButtonPress);
}

void Container::onRButtonRelease()
{
    forward(WidgetEvent::RButtonRelease);
}

void Container::onDoubleClick()
{
    forward(WidgetEvent::DoubleClick);
}

void Container::onMouseWheel(int32_t steps)
{
    if (RefPtr<Widget> child = childAt(cursorPosition()))
        child->sendWheel(steps);
}

// Forgets the child without sending it MouseLeave, unlike dropHovered; does nothing if another
// child is hovered.
void Container::letGoOfHovered(const Widget& child) noexcept
{
    if (hovered.Get() != &child)
        return;
    hoverWatch.disconnect();
    hovered.Reset();
}

void Container::dropHovered()
{
    // Needs a hovered child, which both callers check. The state is cleared before the event goes
    // out, so a MouseLeave handler finds nothing hovered, while the local reference keeps the
    // child alive.
    hoverWatch.disconnect();
    RefPtr<Widget> old = std::move(hovered);
    old->send(WidgetEvent::MouseLeave);
}

void Container::onMouseMove(float x, float y)
{
    RefPtr<Widget> child = childAt({x, y});
    if (child != hovered) {
        if (hovered)
            dropHovered();
        hovered = child;
        if (child) {
            child->send(WidgetEvent::MouseEnter);
            if (RefPtr<Container> top = owner())
                hoverWatch = top->signalMouseMove.connect(sigc::mem_fun(*this, &Container::leaveCheck));
        }
    }
    // Tested again because the MouseEnter handler may have changed the hovered child.
    if (hovered) {
        RefPtr<Widget> current = hovered;
        current->sendMouseMove(x, y);
    }
}

void Container::leaveCheck(float x, float y)
{
    if (hovered && !hovered->CheckPointIn({x, y}))
        dropHovered();
}

} // namespace Gui
