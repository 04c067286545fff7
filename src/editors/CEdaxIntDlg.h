/*
 * Declares the value dialog for a single whole number, held as text in one edit box.
 */
#pragma once
// A whole number in an edit box, shown as "%d".
#include "editors/CEdaxDialog.h"
#include "editors/CIntEdit.h"

class CEdaxIntDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 133;
    static constexpr int kEditId = 1001;

    CEdaxIntDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28) {}

    void SetValue(int nValue);
    // Parsed from the box's text at each call, as no separate number is kept.
    int GetValue() const;
    CIntEdit& Edit() noexcept { return m_edit; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CIntEdit m_edit;
};
