#pragma once
#include "core/StringA.h"

// One row of the command list shown by the options and help screens. Key
// texts are key names (IK_...); the screens turn them into display names.
struct InputCommandRow {
    StringA m_sCaption;   // left empty for the screen to fill
    StringA m_sCommand;   // command name, "-" or "+" before an axis side
    StringA m_sKey1;
    StringA m_sKey2;
    StringA m_sShortcut;  // key bindings only
};
