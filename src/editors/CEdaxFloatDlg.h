/*
 * Declares the value dialog for a single float, built around one spin edit. The edit is the only
 * place the value is held: SetValue and GetValue go straight to it.
 */
#pragma once
// A float in a spin edit with three decimals.
#include "editors/CEdaxDialog.h"
#include "editors/CSpinEditEx.h"

class CEdaxFloatDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kEditId = 1001;

    CEdaxFloatDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28) {}

    void SetValue(float fValue) { m_edit.SetValue(fValue); }
    float GetValue() const { return m_edit.GetValue(); }
    CSpinEditEx& Edit() noexcept { return m_edit; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    // Held by value, so it lives as long as the dialog; its window is made in OnCreate.
    CSpinEditEx m_edit;
};
