#pragma once
// The floating window that hosts one field's value dialog: captioned with
// the field's key, resizable down to 100 × 60 pixels, its value dialog
// always filling its client area. Its close box hides it; its owner (the
// caller of EdaxStruct::EditItem) shows it again or deletes it, which ends
// the value dialog first.
#include "editors/CEdaxDialog.h"

#include "platform/dialogs/Dialog.h"

#include <memory>
#include <string>

class CEdaxPopupDlg : public dialogs::Dialog {
public:
    static constexpr int kTemplateId = 130;
    static constexpr int kMinWidth = 100;
    static constexpr int kMinHeight = 60;

    CEdaxPopupDlg() noexcept : dialogs::Dialog(kTemplateId, 232, 182) {}
    ~CEdaxPopupDlg() override;

    // A window of its own at the next free place on the screen.
    bool Create();
    // Takes the value dialog made as its child.
    void Adopt(std::unique_ptr<CEdaxDialog> pDialog) noexcept { m_pDialog = std::move(pDialog); }
    CEdaxDialog* GetValueDialog() const noexcept { return m_pDialog.get(); }
    // Shown on the desktop with its caption (again after a close).
    void Show();
    void SetCaption(const std::string& caption) { SetWindowText(caption); }

    void OnSize(int width, int height) override;

private:
    std::unique_ptr<CEdaxDialog> m_pDialog;
};
