#include "gui/Container.h"

// The frame of a container: a skin family of edge and corner sprites drawn
// over the children. The sprites, and the border widths they imply, come
// with the skin; until then a container keeps only the family's name and
// draws no frame.

namespace Gui {

void Container::setStrokeFamily(const StringA& name, bool)
{
    strokeFamily = name;
}

void Container::renderFrame(Renderer&) {}

} // namespace Gui
