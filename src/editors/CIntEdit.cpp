/*
 * Narrows the edit box to whole-number input and reports commits with its own message in place of
 * the base's, so a parent listens for s_uMsgValueChanged.
 */
#include "editors/CIntEdit.h"

#include "editors/WindowInt.h"

void CIntEdit::NotifyChange() { NotifyParent(s_uMsgValueChanged, 0); }

bool CIntEdit::Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
    SetWindowText({});
    return CreateWnd(pParent, rect, nId);
}

void CIntEdit::OnCreate() {
    SetWindowInt(*this, 0);
    SetSel(1, 1);
}

bool CIntEdit::Accepts(unsigned ch) const { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch < 32; }
