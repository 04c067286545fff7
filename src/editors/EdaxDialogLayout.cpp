/*
 * Moves dialog controls, turning a position and size into the edges MoveWindow takes.
 */
#include "editors/EdaxDialogLayout.h"

#include "platform/dialogs/Wnd.h"

#include <algorithm>

namespace edaxlayout {

void PlaceRow(dialogs::Wnd* pControl, int x, int y, int width) {
    if (pControl)
        Place(pControl, x, y, width, pControl->GetWindowRect().Height());
}

void Place(dialogs::Wnd* pControl, int x, int y, int width, int height) {
    // A negative size, as from a very small dialog, becomes 0 so the edges never cross.
    if (pControl)
        pControl->MoveWindow({x, y, x + std::max(width, 0), y + std::max(height, 0)});
}

} // namespace edaxlayout
