#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

namespace Gui {

class GenericContainer;

// Adds to the parent a framed panel of the given size at a point, with a
// header of the given size over its top-left edge carrying the title.
void CreateTitledFrame(GenericContainer& parent, float2 point, float2 size, float2 headerSize, const StringA& title);

} // namespace Gui
