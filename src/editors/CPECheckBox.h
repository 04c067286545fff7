#pragma once
// A check box of the particle editor's pages that can be disabled: a disabled
// box ignores clicks and shows its caption greyed.
#include "platform/dialogs/Button.h"

#include <string>

class CPECheckBox : public dialogs::Button {
public:
    CPECheckBox() noexcept : dialogs::Button(Style::CheckBox) {}

    void EnableWindow(bool bEnable) noexcept;
    bool IsWindowEnabled() const noexcept { return m_bEnabled; }

    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnKeyDown(int vk) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    bool m_bEnabled = true;
};
