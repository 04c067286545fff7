/*
 * Delivers events to widgets and holds the default reactions to them. A table pairs each
 * argument-free event with its handler and signal, and send looks the row up; events with an
 * argument have a function each. State changes happen in the handlers: show and hide only send an
 * event, and onShow and onHide set the flag, so an override that skips the base leaves visibility
 * unchanged. Focus and modal display are requested through shared GUI signals.
 */
#include "gui/Widget.h"

#include "config/FrameValues.h"
#include "gui/GuiSignals.h"

#include <initializer_list>

namespace Gui {

namespace {

struct EventRow {
    Widget::VoidSignal Widget::*pSignal;
    void (Widget::*pHandler)();
};

// The rows must stay in the order of WidgetEvent, whose value is used as an unchecked index:
// DoubleClick is 10 and so picks the eleventh row.
constexpr EventRow kEventRows[] = {
    {&Widget::signalShow, &Widget::onShow},
    {&Widget::signalHide, &Widget::onHide},
    {&Widget::signalTakeFocus, &Widget::onTakeFocus},
    {&Widget::signalLooseFocus, &Widget::onLooseFocus},
    {&Widget::signalLButtonPress, &Widget::onLButtonPress},
    {&Widget::signalLButtonRelease, &Widget::onLButtonRelease},
    {&Widget::signalMButtonPress, &Widget::onMButtonPress},
    {&Widget::signalMButtonRelease, &Widget::onMButtonRelease},
    {&Widget::signalRButtonPress, &Widget::onRButtonPress},
    {&Widget::signalRButtonRelease, &Widget::onRButtonRelease},
    {&Widget::signalDoubleClick, &Widget::onDoubleClick},
    {&Widget::signalMouseEnter, &Widget::onMouseEnter},
    {&Widget::signalMouseLeave, &Widget::onMouseLeave},
    {&Widget::signalPositionChange, &Widget::onPositionChange},
    {&Widget::signalSizeChange, &Widget::onSizeChange},
};

const EventRow& RowOf(WidgetEvent event) noexcept
{
    return kEventRows[static_cast<uint32_t>(event)];
}

} // namespace

Widget::VoidSignal& signalOf(Widget& widget, WidgetEvent event)
{
    return widget.*RowOf(event).pSignal;
}

// The handler pointer dispatches virtually, so overrides run. Slots see the state the handler
// left, and the handler must leave the widget alive for the emit.
void Widget::send(WidgetEvent event)
{
    (this->*RowOf(event).pHandler)();
    signalOf(*this, event).emit();
}

void Widget::sendKeyPress(uint32_t code)
{
    onKeyPress(code);
    signalKeyPress.emit(code);
}

void Widget::sendKeyRelease(uint32_t code)
{
    onKeyRelease(code);
    signalKeyRelease.emit(code);
}

void Widget::sendVirtualKeyPress(uint32_t code)
{
    onVirtualKeyPress(code);
    signalVirtualKeyPress.emit(code);
}

void Widget::sendWheel(int32_t steps)
{
    onMouseWheel(steps);
    signalWheelScroll.emit(steps);
}

void Widget::sendMouseMove(float x, float y)
{
    onMouseMove(x, y);
    signalMouseMove.emit(x, y);
}

void Widget::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    for (const EventRow& row : kEventRows)
        signals.push_back(&(this->*row.pSignal));
    for (sigc::signal_base* pSignal : std::initializer_list<sigc::signal_base*>{
             &signalKeyPress, &signalKeyRelease, &signalVirtualKeyPress, &signalWheelScroll, &signalMouseMove})
        signals.push_back(pSignal);
}

// Clears the same twenty signals that scriptSignals lists, fifteen from the table and five with
// arguments; a signal added to one belongs in the other.
void Widget::clearSignals()
{
    for (const EventRow& row : kEventRows)
        (this->*row.pSignal).clear();
    signalKeyPress.clear();
    signalKeyRelease.clear();
    signalVirtualKeyPress.clear();
    signalWheelScroll.clear();
    signalMouseMove.clear();
}

void Widget::show()
{
    // A widget already shown gets no event, so repeated calls reach neither handler nor slots.
    if (!visible)
        send(WidgetEvent::Show);
}

void Widget::hide()
{
    if (visible)
        send(WidgetEvent::Hide);
}

void Widget::show(bool flag)
{
    if (flag)
        show();
    else
        hide();
}

void Widget::showModal()
{
    show();
    modalRequest().emit(this);
}

void Widget::setFocus()
{
    focusRequest().emit(this);
}

void Widget::cancelFocus()
{
    // Without this test a widget not in focus would take the focus from another.
    if (focusQuery().Emit(this))
        focusRequest().emit(nullptr);
}

bool Widget::inFocus()
{
    return focusQuery().Emit(this);
}

// Empty hooks for derived classes; the handlers below call them only while a tooltip is set.
void Widget::showTooltip() {}

void Widget::hideTooltip() {}

void Widget::onUnparent()
{
    if (tooltip)
        hideTooltip();
}

void Widget::onShow()
{
    visible = true;
}

void Widget::onHide()
{
    cancelFocus();
    visible = false;
    if (tooltip)
        hideTooltip();
}

void Widget::onTakeFocus() {}

void Widget::onLooseFocus() {}

void Widget::onLButtonPress()
{
    setFocus();
    if (tooltip)
        hideTooltip();
}

// Releases at 10.0, 10.3 and 10.6 seconds give one double click, at 10.3: the time is then reset,
// so the third release starts a new pair. Under send, the double click is delivered before the
// release signal of the same click.
void Widget::onLButtonRelease()
{
    const float now = CurrentFrame().fRealTime;
    if (now - lastReleaseTime <= kDoubleClickSeconds) {
        send(WidgetEvent::DoubleClick);
        lastReleaseTime = kNeverReleased;
    } else {
        lastReleaseTime = now;
    }
    lastReleasePos = cursorPosition();
}

void Widget::onMButtonPress()
{
    if (tooltip)
        hideTooltip();
}

void Widget::onMButtonRelease() {}

void Widget::onRButtonPress()
{
    if (tooltip)
        hideTooltip();
}

void Widget::onRButtonRelease() {}

void Widget::onDoubleClick() {}

void Widget::onKeyPress(uint32_t) {}

void Widget::onKeyRelease(uint32_t) {}

void Widget::onVirtualKeyPress(uint32_t) {}

void Widget::onMouseWheel(int32_t) {}

void Widget::onMouseMove(float, float) {}

void Widget::onMouseEnter()
{
    if (tooltip)
        showTooltip();
}

void Widget::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
}

// Sent by setRect after the new rectangle is stored and before the parent is told.
void Widget::onPositionChange() {}

void Widget::onSizeChange() {}

} // namespace Gui
