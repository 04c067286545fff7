/*
 * Holds the GUI's program-wide signals and queries, so that widgets can reach whoever answers them
 * without knowing that object. Each accessor returns a reference to its own function-local static,
 * built on the first call, so connecting and emitting work in any order of start-up and meet at
 * the same object.
 */
#include "gui/GuiSignals.h"

#include "gui/Widget.h"

namespace Gui {

sigc::signal<void(Widget*)>& focusRequest()
{
    static sigc::signal<void(Widget*)> s_signal;
    return s_signal;
}

FrameQuery<bool(Widget*)>& focusQuery()
{
    static FrameQuery<bool(Widget*)> s_signal;
    return s_signal;
}

sigc::signal<void(Widget*)>& modalRequest()
{
    static sigc::signal<void(Widget*)> s_signal;
    return s_signal;
}

FrameQuery<float2()>& cursorPositionQuery()
{
    static FrameQuery<float2()> s_signal;
    return s_signal;
}

FrameQuery<RefPtr<Widget>()>& cursorQuery()
{
    static FrameQuery<RefPtr<Widget>()> s_signal;
    return s_signal;
}

sigc::signal<void(Widget*, float2)>& overlayRequest()
{
    static sigc::signal<void(Widget*, float2)> s_signal;
    return s_signal;
}

sigc::signal<GenericContainer*()>& tooltipLayerQuery()
{
    static sigc::signal<GenericContainer*()> s_signal;
    return s_signal;
}

sigc::signal<DebugLayer*()>& debugLayerQuery()
{
    static sigc::signal<DebugLayer*()> s_signal;
    return s_signal;
}

sigc::signal<bool()>& ingameScreenQuery()
{
    static sigc::signal<bool()> s_signal;
    return s_signal;
}

// Nothing is stored here: every call emits the query again.
float2 cursorPosition()
{
    return cursorPositionQuery().Emit();
}

} // namespace Gui
