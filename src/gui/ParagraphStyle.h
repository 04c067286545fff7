#pragma once
// A text style of the skin as the renderer measures and draws with it.

#include "core/RefPtr.h"
#include "render/API3DFont.h"

#include <cstdint>

namespace Gui {

struct ParagraphStyle {
    RefPtr<API3DFont> font;
    // 1: the glyphs follow the screen's size; 0: they keep their pixel size.
    int32_t scaledFont = 0;
    float scale = 1.0f;
    float kerning = 0.0f;
    float lineSpacing = 0.0f;
    float spaceFactor = 1.0f;
    float leftMargin = 0.0f;
    float topMargin = 0.0f;
    float rightMargin = 0.0f;
    float bottomMargin = 0.0f;
    float paragraphIndent = 0.0f;
    // 0 left, 1 centre, 2 right, 3 justified.
    uint32_t alignment = 0;
    // 0 top, 1 centre, 2 bottom.
    uint32_t verticalAlignment = 0;
};

} // namespace Gui
