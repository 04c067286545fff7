#pragma once

// Gives the display-mode lists the primary display's modes and the
// device's multisample support (null: forgets them).
void RegisterDisplayModeSources(bool bRegister);
