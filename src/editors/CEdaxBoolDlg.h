/*
 * Ties one bool item of an EdaxStruct to a check box. SetValue and GetValue work straight on the
 * box, and a click reaches ReadBack through OnMessage.
 */
#pragma once
// A bool as the check box "Enable".
#include "editors/CEdaxDialog.h"

#include "platform/dialogs/Button.h"

class CEdaxBoolDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 134;
    static constexpr int kCheckId = 1002;

    CEdaxBoolDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28) {}

    void SetValue(bool bValue) noexcept { m_check.SetCheck(bValue); }
    bool GetValue() const noexcept { return m_check.GetCheck(); }
    dialogs::Button& Check() noexcept { return m_check; }

    void OnCreate() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    // Holds the dialog's only copy of the value, so no separate bool has to be kept in step.
    dialogs::Button m_check{dialogs::Button::Style::CheckBox};
};
