#pragma once
#include "core/StringA.h"

namespace Gui {

class Label;

// Writes the text into the label only when it differs from what the label
// shows, so that a value held steady frame after frame costs nothing.
void SetLabelText(Label& label, const char* pszText);

// The string of "%d" of the value; the buffer holds any int32_t.
const char* FormatInt(char (&buffer)[16], int32_t value);

} // namespace Gui
