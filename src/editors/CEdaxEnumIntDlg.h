#pragma once
// A number chosen by name from a sorted list ("Locked:0;Limited:1;Free:2;"):
// each entry keeps its value as item data.
#include "editors/CEdaxDialog.h"

#include "platform/dialogs/ListBox.h"

#include <cstdint>
#include <string>

class CEdaxEnumIntDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 142;
    static constexpr int kListId = 1016;

    CEdaxEnumIntDlg(EdaxStruct* pOwner, uint32_t dwItem, const std::string& choices);

    // The entry of that value nearest the end of the list, else the first.
    void SetValue(uint32_t dwValue);
    // 0 with nothing selected.
    uint32_t GetValue() const noexcept;
    dialogs::ListBox& List() noexcept { return m_list; }

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    std::string m_choices;
    dialogs::ListBox m_list{true};
};
