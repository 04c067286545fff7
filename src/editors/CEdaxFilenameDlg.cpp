/*
 * Keeps a file name box and its browse button on one row, and reads the name back on Enter or
 * after a file was chosen. Text that is merely typed stays in the box until then.
 */
#include "editors/CEdaxFilenameDlg.h"

#include "editors/EdaxDialogLayout.h"

#include "edax/EdaxEditor.h"

void CEdaxFilenameDlg::OnCreate() {
    m_edit.CreateWnd(this, dialogs::DluRect(7, 7, 112, 14), kEditId);
    m_browse.Create("...", dialogs::Button::Style::Push, dialogs::DluRect(121, 7, 18, 14), this, kBrowseId);
}

void CEdaxFilenameDlg::OnSize(int width, int) {
    // The layout starts from the button's own size, which exists only after OnCreate.
    if (!m_browse.IsCreated())
        return;
    const dialogs::Rect button = m_browse.GetWindowRect();
    edaxlayout::Place(&m_browse, width - 10 - button.Width(), 11, button.Width(), button.Height());
    // For a width of 300 and a button of 30, the button starts at 260 and the box runs from 11 to
    // 257, which leaves a gap of 3.
    edaxlayout::PlaceRow(GetDlgItem(kEditId), 11, 11, width - 24 - button.Width());
}

intptr_t CEdaxFilenameDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == CEditEx::s_msgEnter && pSender == &m_edit)
        ReadBack();
    else if (uMsg == dialogs::kWmCommand && pSender == &m_browse && lParam == dialogs::kBnClicked)
        ChooseFile();
    return 0;
}

void CEdaxFilenameDlg::ChooseFile() {
    IEdaxEditor* pEditor = EdaxEditor::Get();
    StringA path(GetValue().c_str());
    if (!pEditor || !pEditor->ChooseFile(m_filter.c_str(), path))
        return;
    // The box is filled first, because the record takes the value from the dialog.
    m_edit.SetText(path.c_str());
    ReadBack();
}
