#pragma once
#include "core/FrameQuery.h"
#include "core/RefPtr.h"
#include "core/Vector.h"

#include <sigc++/sigc++.h>

namespace Gui {

class DebugLayer;
class GenericContainer;
class Widget;

// Process-wide signals through which widgets reach the focus holder, the
// modal layer and the cursor without knowing them. They start without
// connections; an unconnected query answers false, (0, 0) or null.
sigc::signal<void(Widget*)>& focusRequest();
// Asked on every unparent and hide, so also by per-frame relayouts: Emit
// answers without allocating.
FrameQuery<bool(Widget*)>& focusQuery();
sigc::signal<void(Widget*)>& modalRequest();
// The cursor is asked for every frame: Emit answers without allocating.
FrameQuery<float2()>& cursorPositionQuery();
FrameQuery<RefPtr<Widget>()>& cursorQuery();
// Places a widget on the framework's overlay layer at a point.
sigc::signal<void(Widget*, float2)>& overlayRequest();
// The framework's tooltip layer, on which widgets place their tooltip
// windows; null while there is none.
sigc::signal<GenericContainer*()>& tooltipLayerQuery();
// The framework's debug layer; null while there is none.
sigc::signal<DebugLayer*()>& debugLayerQuery();
// Whether the current screen is the in-game screen.
sigc::signal<bool()>& ingameScreenQuery();

// The cursor position, (0, 0) while nothing answers.
float2 cursorPosition();

} // namespace Gui
