/*
 * Makes the check box and, when it is clicked, calls ReadBack; other messages are ignored and
 * answered with 0.
 */
#include "editors/CEdaxBoolDlg.h"

void CEdaxBoolDlg::OnCreate() {
    m_check.Create("Enable", dialogs::Button::Style::CheckBox, dialogs::DluRect(7, 9, 37, 10), this, kCheckId);
}

intptr_t CEdaxBoolDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == dialogs::kWmCommand && pSender == &m_check && lParam == dialogs::kBnClicked)
        ReadBack();
    return 0;
}
