/*
 * Fills a list box from the choice string, selects an entry for the shown text, and calls ReadBack
 * when the selection changes. OnCreate must run before OnInitDialog, which adds entries to the
 * list made there.
 */
#include "editors/CEdaxStringEnumDlg.h"

#include "editors/EdaxChoiceList.h"
#include "editors/EdaxDialogLayout.h"

void CEdaxStringEnumDlg::OnCreate() { m_list.Create(true, dialogs::DluRect(7, 7, 132, 192), this, kListId); }

bool CEdaxStringEnumDlg::OnInitDialog() {
    for (const std::string& piece : EdaxChoicePieces(m_choices))
        m_list.AddString(piece);
    return true;
}

void CEdaxStringEnumDlg::SetValue(const std::string& text) {
    const int found = m_list.FindString(0, text);
    // Text with no match selects entry 0 rather than clearing the selection.
    m_list.SetCurSel(found == dialogs::ListBox::kNone ? 0 : found);
}

bool CEdaxStringEnumDlg::GetValue(std::string& text) const {
    if (m_list.GetCurSel() == dialogs::ListBox::kNone)
        return false;
    text = m_list.GetText(m_list.GetCurSel());
    return true;
}

void CEdaxStringEnumDlg::OnSize(int width, int height) {
    edaxlayout::Place(GetDlgItem(kListId), 11, 11, width - 22, height - 22);
}

intptr_t CEdaxStringEnumDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == dialogs::kWmCommand && pSender == &m_list && lParam == dialogs::kLbnSelChange)
        ReadBack();
    return 0;
}
