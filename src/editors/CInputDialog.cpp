/*
 * Shows a text prompt and reports its end through a callback rather than a return value. The first
 * DoModal builds the window and its children; later calls reuse them and refill the edit from
 * m_sText. OK stores the edited text before Close, so the callback sees it.
 */
#include "editors/CInputDialog.h"

#include "editors/EditorColors.h"
#include "editors/MeshEditorLayout.h"

#include "platform/dialogs/DrawList.h"
#include "platform/dialogs/EditorLayer.h"

using meshlayout::Du;

CInputDialog::~CInputDialog()
{
    // Destroying an open dialog takes it off the layer without calling the callback.
    if (m_pLayer && m_bOpen)
        m_pLayer->RemoveWindow(*this);
}

void CInputDialog::DoModal(dialogs::EditorLayer* pLayer, dialogs::Point place, Closed onClosed)
{
    if (!IsCreated()) {
        CreateWnd(nullptr, {place.x, place.y, place.x + Du(186).x, place.y + Du(0, 46).y}, 0);
        m_edit.CreateWnd(this, meshlayout::DuRect(7, 7, 172, 14), kEditId);
        m_ok.CreateWnd(this, meshlayout::DuRect(75, 26, 50, 14), kOkId);
        m_ok.SetWindowText("OK");
        m_cancel.CreateWnd(this, meshlayout::DuRect(129, 26, 50, 14), kCancelId);
        m_cancel.SetWindowText("Cancel");
    }
    m_edit.SetText(m_sText.c_str());
    m_onClosed = std::move(onClosed);
    m_pLayer = pLayer;
    m_bOpen = true;
    if (m_pLayer)
        m_pLayer->AddWindow(kTitle, *this, place);
}

void CInputDialog::OnOK()
{
    m_sText = m_edit.GetWindowText().c_str();
    Close(true);
}

void CInputDialog::OnCancel() { Close(false); }

void CInputDialog::Close(bool bOk)
{
    if (!m_bOpen)
        return;
    // Cleared before the removal and the callback, so a nested Close returns early.
    m_bOpen = false;
    if (m_pLayer)
        m_pLayer->RemoveWindow(*this);
    // Moved out before the call, so the callback may open the dialog again and install a new one;
    // an empty callback is skipped.
    if (Closed onClosed = std::move(m_onClosed))
        onClosed(bOk);
}

intptr_t CInputDialog::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    (void)lParam;
    if (uMsg == CEditEx::s_msgEnter && pSender == &m_edit) {
        OnOK();
    } else if (uMsg == CMEButton::s_msgClicked) {
        if (pSender == &m_ok)
            OnOK();
        else if (pSender == &m_cancel)
            OnCancel();
    }
    return 0;
}

void CInputDialog::OnPaint(dialogs::DrawList& list) { list.FillRect(GetClientRect(), editorcolors::kFace); }
