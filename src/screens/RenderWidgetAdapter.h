#pragma once
#include "core/FrameSignal.h"
#include "gui/Widget.h"

#include <sigc++/sigc++.h>

namespace Gui {

// A widget that draws whatever is connected to its render signal, at its
// place in the widget tree: the map world draws its own overlays through it.
class RenderWidgetAdapter : public Widget {
public:
    static RefPtr<RenderWidgetAdapter> create();
    ~RenderWidgetAdapter() override;

    void render(Renderer& renderer) override;

    FrameSignal<void(Renderer&)> signalRender;

protected:
    RenderWidgetAdapter() = default;
};

} // namespace Gui
