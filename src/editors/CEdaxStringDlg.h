#pragma once
// A text in one edit box; Enter (or leaving the box after typing) commits it.
#include "editors/CEdaxDialog.h"
#include "editors/CEditEx.h"

#include <string>

class CEdaxStringDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 131;
    static constexpr int kEditId = 1001;

    CEdaxStringDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28) {}

    void SetValue(const std::string& text) { m_edit.SetText(text); }
    std::string GetValue() const { return m_edit.GetWindowText(); }
    CEditEx& Edit() noexcept { return m_edit; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CEditEx m_edit;
};
