/*
 * Helpers for HUD label text: a write guarded by comparison, and integer printing into a buffer
 * the caller owns.
 */
#include "screens/HudText.h"

#include "gui/Label.h"

#include <cstdio>
#include <cstring>

namespace Gui {

void SetLabelText(Label& label, const char* pszText)
{
    if (std::strcmp(label.getText().c_str(), pszText) != 0)
        label.setText(pszText);
}

const char* FormatInt(char (&buffer)[16], int32_t value)
{
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

} // namespace Gui
