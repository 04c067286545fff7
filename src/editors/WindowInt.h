#pragma once
// A window's text as a decimal integer: unparsable text reads as 0.
namespace dialogs {
class Wnd;
}

int GetWindowInt(const dialogs::Wnd& wnd);
void SetWindowInt(dialogs::Wnd& wnd, int nValue);
