#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

namespace Gui {

class GenericContainer;

// A framed box with a caption tab over its top-left edge: the frame at the
// point, the tab 1.5 units right of the frame's left edge and centred on its
// top edge. The parent keeps the only references.
void makeLabelFrame(GenericContainer& parent, float2 point, float2 frameSize, float2 captionSize,
                    const StringA& caption);

} // namespace Gui
