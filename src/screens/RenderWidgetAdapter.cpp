/*
 * Turns each render call into one emission of signalRender with the same renderer, adding no
 * drawing itself.
 */
#include "screens/RenderWidgetAdapter.h"

#include "gui/WidgetFactory.h"

namespace Gui {

RefPtr<RenderWidgetAdapter> RenderWidgetAdapter::create()
{
    return adoptNew(new RenderWidgetAdapter);
}

RenderWidgetAdapter::~RenderWidgetAdapter() = default;

void RenderWidgetAdapter::render(Renderer& renderer) { signalRender.Emit(renderer); }

} // namespace Gui
