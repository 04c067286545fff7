/*
 * Lays out one edit box and calls ReadBack when that box reports a commit; resizing keeps 11
 * pixels free on either side.
 */
#include "editors/CEdaxStringDlg.h"

#include "editors/EdaxDialogLayout.h"

void CEdaxStringDlg::OnCreate() { m_edit.CreateWnd(this, dialogs::DluRect(7, 7, 132, 14), kEditId); }

void CEdaxStringDlg::OnSize(int width, int) { edaxlayout::PlaceRow(GetDlgItem(kEditId), 11, 11, width - 22); }

intptr_t CEdaxStringDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == CEditEx::s_msgEnter && pSender == &m_edit)
        ReadBack();
    return 0;
}
