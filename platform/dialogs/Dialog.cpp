/*
 * Creates a dialog's window at its template's pixel size and paints its plain background.
 */
#include "platform/dialogs/Dialog.h"

#include "platform/dialogs/DrawList.h"

namespace dialogs {

bool Dialog::Create(Wnd* pParent, Point place) {
    const Rect rect{place.x, place.y, place.x + TemplateWidth(), place.y + TemplateHeight()};
    if (!CreateWnd(pParent, rect, m_nTemplateId))
        return false;
    // Runs once the window exists; its result is ignored, so it cannot make Create fail.
    OnInitDialog();
    return true;
}

void Dialog::OnPaint(DrawList& list) { list.FillRect(GetClientRect(), kFace); }

} // namespace dialogs
