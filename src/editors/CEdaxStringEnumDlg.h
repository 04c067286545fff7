#pragma once
// A text chosen from a sorted list; the choice list's pieces between ';' are
// the entries. Showing a value selects the first entry that begins with it.
#include "editors/CEdaxDialog.h"

#include "platform/dialogs/ListBox.h"

#include <string>

class CEdaxStringEnumDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 141;
    static constexpr int kListId = 1016;

    CEdaxStringEnumDlg(EdaxStruct* pOwner, uint32_t dwItem, std::string choices) noexcept
        : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 206), m_choices(std::move(choices)) {}

    void SetValue(const std::string& text);
    // False with nothing selected (an empty list): the field keeps its text.
    bool GetValue(std::string& text) const;
    dialogs::ListBox& List() noexcept { return m_list; }

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    std::string m_choices;
    dialogs::ListBox m_list{true};
};
