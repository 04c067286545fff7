/*
 * Keeps a whole number as the text of an edit box: SetValue writes it in decimal, GetValue parses
 * the text again, and a change reported by the box is read back into the record.
 */
#include "editors/CEdaxIntDlg.h"

#include "editors/EdaxDialogLayout.h"
#include "editors/WindowInt.h"

#include <string>

void CEdaxIntDlg::OnCreate() { m_edit.Create(dialogs::DluRect(7, 7, 132, 14), this, kEditId); }

void CEdaxIntDlg::SetValue(int nValue) { m_edit.SetText(std::to_string(nValue)); }

int CEdaxIntDlg::GetValue() const { return GetWindowInt(m_edit); }

void CEdaxIntDlg::OnSize(int width, int) { edaxlayout::PlaceRow(GetDlgItem(kEditId), 11, 11, width - 22); }

intptr_t CEdaxIntDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == CIntEdit::s_uMsgValueChanged && pSender == &m_edit)
        ReadBack();
    return 0;
}
