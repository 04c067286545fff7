#pragma once
// A word of bit flags as one check box per named mask ("Foam:1;Items:2;"),
// 20 pixels apart; the dialog sizes itself to them once.
#include "editors/CEdaxDialog.h"

#include "platform/dialogs/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEdaxDwordFlagsDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 139;
    static constexpr int kCheckId = 777;

    CEdaxDwordFlagsDlg(EdaxStruct* pOwner, uint32_t dwItem, const std::string& choices);
    ~CEdaxDwordFlagsDlg() override;

    // A box is checked when every bit of its mask is set (a mask of 0 always).
    void SetValue(uint32_t dwValue) noexcept;
    // The masks of the checked boxes together.
    uint32_t GetValue() const noexcept;
    int GetCount() const noexcept { return static_cast<int>(m_checks.size()); }
    dialogs::Button& Check(int i) noexcept { return *m_checks[static_cast<size_t>(i)]; }

    bool OnInitDialog() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    std::string m_choices;
    std::vector<std::unique_ptr<dialogs::Button>> m_checks;
};
