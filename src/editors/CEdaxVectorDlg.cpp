/*
 * Builds one labelled spin edit per component and calls ReadBack when one of them reports a new
 * value. Creation, painting and message handling loop over the same component count, so unused
 * slots get no window and no label.
 */
#include "editors/CEdaxVectorDlg.h"

#include "platform/dialogs/DrawList.h"

namespace {
// The rows' tops in dialog units.
constexpr int kVectorRowTop[4] = {7, 24, 42, 60};
constexpr const char* kVectorLabels[4] = {"x", "y", "z", "w"};
} // namespace

void CEdaxVectorDlg::OnCreate() {
    for (int i = 0; i < m_nComponents; ++i)
        m_edits[static_cast<size_t>(i)].Create(dialogs::DluRect(18, kVectorRowTop[i], 121, 14), this, kFirstEditId + i);
}

void CEdaxVectorDlg::OnPaint(dialogs::DrawList& list) {
    CEdaxDialog::OnPaint(list);
    for (int i = 0; i < m_nComponents; ++i)
        list.Text({dialogs::DluToPixelsX(8), dialogs::DluToPixelsY(kVectorRowTop[i] + 2)}, kVectorLabels[i], dialogs::Rgb(0, 0, 0),
                  kFontSize);
}

intptr_t CEdaxVectorDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg != CSpinEditEx::s_uMsgValueChanged)
        return 0;
    for (int i = 0; i < m_nComponents; ++i)
        if (pSender == &m_edits[static_cast<size_t>(i)])
            ReadBack();
    return 0;
}
