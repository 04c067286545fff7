#include "gui/Widget.h"

#include "gui/GenericContainer.h"

namespace Gui {

void Widget::renderAt(const Rect& area, float2 point, Renderer& renderer)
{
    const Rect oldRect = rect;
    Container* pOldParent = parent;
    geometryLock = true;
    // One stand-in container serves every call: this runs each frame.
    static GenericContainer* s_pArea = [] {
        RefPtr<GenericContainer> area = GenericContainer::create();
        area->AddRef(); // kept for the life of the process
        return area.Get();
    }();
    s_pArea->setGeometryLock(true);
    s_pArea->setRect(area);
    rect = area.toLocal(Rect::fromBasicPoint(point, pivot, oldRect.width(), oldRect.height()));
    parent = s_pArea;
    render(renderer);
    rect = oldRect;
    parent = pOldParent;
    geometryLock = false;
}

} // namespace Gui
