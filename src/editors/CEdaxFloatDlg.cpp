/*
 * Creates the spin edit, stretches it with the dialog inside margins of 11 pixels, and reads the
 * value back when the edit reports a change.
 */
#include "editors/CEdaxFloatDlg.h"

#include "editors/EdaxDialogLayout.h"

void CEdaxFloatDlg::OnCreate() { m_edit.Create(dialogs::DluRect(7, 7, 132, 14), this, kEditId); }

void CEdaxFloatDlg::OnSize(int width, int) { edaxlayout::PlaceRow(GetDlgItem(kEditId), 11, 11, width - 22); }

intptr_t CEdaxFloatDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == CSpinEditEx::s_uMsgValueChanged && pSender == &m_edit)
        ReadBack();
    return 0;
}
