#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

namespace Gui {

// How a script's text message looks and how long it stays.
struct TextMessageStyle {
    // Seconds of game time; 0 or less: the message never runs out.
    float time = 0.0f;
    uint32_t color = 0xFFFFFFFF;
    // The skin's paragraph style of the text.
    StringA font;
    // Screen units of the 100 x 100 screen.
    float2 position{0.0f, 0.0f};
    // The text's centre, not its top-left corner, lies on the position.
    bool centerAlign = false;

    // What createMessage without a style takes.
    static TextMessageStyle defaults()
    {
        TextMessageStyle style;
        style.font = "Menu.MainBar.Hints";
        style.position = {50.0f, 50.0f};
        style.centerAlign = true;
        return style;
    }
};

} // namespace Gui
