#pragma once
// Layout steps the value dialogs share when their size changes.
namespace dialogs {
class Wnd;
}

namespace edaxlayout {
// Moves a control (when there is one) to x, y with the width, keeping its height.
void PlaceRow(dialogs::Wnd* pControl, int x, int y, int width);
// Moves a control (when there is one) to the rectangle x, y, width, height.
void Place(dialogs::Wnd* pControl, int x, int y, int width, int height);
} // namespace edaxlayout
