#pragma once
#include "core/RefPtr.h"
#include "gui/Button.h"

#include <cstdint>

namespace Gui {

class Label;

// The menus' big button: the skin's "NewMenu.BigButton" look with a face the
// size of its text, a container holding the dictionary text of a key in the
// middle. The button takes its text's size and plays its interface sound.
struct MenuButton {
    static constexpr const char* kFamily = "NewMenu.BigButton";
    static constexpr const char* kTextStyle = "NewMenu.AStamper14";

    static RefPtr<Button> create(const char* pszKey, SoundEngineDetails::SOUND_SAMPLE sound);
    // The text on a button made here; null for any other button.
    static Label* label(Button& button);
};

} // namespace Gui
