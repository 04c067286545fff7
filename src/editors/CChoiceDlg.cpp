/*
 * Runs a dialog modally until a button ends it or its window is hidden. Clicks arrive in
 * OnMessage, which sends the two shared buttons to OnOK and OnCancel and the rest to the derived
 * class. Both endings go through EndDialog, which records the answer that DoModal returns.
 */
#include "editors/CChoiceDlg.h"

#include "platform/dialogs/Desktop.h"

int CChoiceDlg::DoModal() {
    // Resetting both lets the same object be run again without an old answer ending it at once.
    m_nResult = kIdCancel;
    m_bEnded = false;
    if (!IsCreated() && !Create(nullptr))
        return kIdCancel;
    SetWindowText(m_caption);
    ShowWindow(true);
    dialogs::TopLevelStyle style;
    style.title = m_caption;
    style.closable = true;
    // Closing the window by its box hides it: taken as Cancel.
    dialogs::Desktop::Instance().RunModal(*this, style, [this] { return m_bEnded || !IsVisible(); });
    dialogs::Desktop::Instance().Forget(this);
    // EndDialog hides the window too, so only m_bEnded tells a button's answer from a closed
    // window.
    return m_bEnded ? m_nResult : kIdCancel;
}

void CChoiceDlg::CreateButtons(int topDlu) {
    m_ok.Create("OK", dialogs::Button::Style::Push, dialogs::DluRect(76, topDlu, 50, 14), this, kIdOk);
    m_cancel.Create("Cancel", dialogs::Button::Style::Push, dialogs::DluRect(129, topDlu, 50, 14), this, kIdCancel);
}

void CChoiceDlg::OnOK() {
    ReadResults();
    EndDialog(kIdOk);
}

void CChoiceDlg::OnCancel() { EndDialog(kIdCancel); }

void CChoiceDlg::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
    ShowWindow(false);
}

intptr_t CChoiceDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg != dialogs::kWmCommand || lParam != dialogs::kBnClicked)
        return 0;
    if (pSender == &m_ok)
        OnOK();
    else if (pSender == &m_cancel)
        OnCancel();
    else
        OnCommand(pSender);
    return 0;
}
