/*
 * Keeps an integer as a window's text; reading stops after the leading number, so "12px" gives 12.
 */
#include "editors/WindowInt.h"

#include "platform/dialogs/Wnd.h"

#include <cstdlib>
#include <string>

int GetWindowInt(const dialogs::Wnd& wnd) { return std::atoi(wnd.GetWindowText().c_str()); }

void SetWindowInt(dialogs::Wnd& wnd, int nValue) {
    wnd.SetWindowText(std::to_string(nValue));
    wnd.Invalidate();
}
