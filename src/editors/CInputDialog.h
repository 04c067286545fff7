#pragma once
// The one-line input dialog the mesh editor renames with: the text shown in
// its edit; OK (or Enter) takes the edit's text and closes with OK, Cancel
// closes leaving the text as it was. Shown as a window of its own over the
// game; the answer comes when the person closes it.
#include "editors/CEditEx.h"
#include "editors/CMEButton.h"

#include "core/StringA.h"

#include "platform/dialogs/Wnd.h"

#include <functional>

namespace dialogs {
class EditorLayer;
}

class CInputDialog : public dialogs::Wnd {
public:
    static constexpr const char* kTitle = "Input dialog";
    static constexpr int kEditId = 1001;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    using Closed = std::function<void(bool bOk)>;

    explicit CInputDialog(const StringA& sText) : m_sText(sText) {}
    ~CInputDialog() override;

    // Shows it in the layer at a screen place (nothing to show without a
    // layer: it stays open for a caller that drives it).
    void DoModal(dialogs::EditorLayer* pLayer, dialogs::Point place, Closed onClosed);
    void OnOK();
    void OnCancel();
    bool IsOpen() const noexcept { return m_bOpen; }

    CEditEx& Edit() noexcept { return m_edit; }
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;
    void OnPaint(dialogs::DrawList& list) override;

    StringA m_sText;

private:
    void Close(bool bOk);

    CEditEx m_edit;
    CMEButton m_ok;
    CMEButton m_cancel;
    dialogs::EditorLayer* m_pLayer = nullptr;
    Closed m_onClosed;
    bool m_bOpen = false;
};
