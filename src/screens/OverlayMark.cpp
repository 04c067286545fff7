/*
 * Moves the mark to its point within the parent container, records that point, then draws the
 * children.
 */
#include "screens/OverlayMark.h"

namespace Gui {

void OverlayMark::drawAt(float2 point, Renderer& renderer)
{
    if (auto* pParent = dynamic_cast<GenericContainer*>(parentContainer()))
        pParent->moveChild(this, point);
    m_vLastPoint = point;
    m_bDrawn = true;
    GenericContainer::render(renderer);
}

} // namespace Gui
