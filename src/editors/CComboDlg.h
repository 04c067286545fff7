#pragma once
// One choice from a sorted list, with its label and the caller's caption.
#include "editors/CChoiceDlg.h"

#include "core/StringA.h"

#include "platform/dialogs/ListBox.h"

#include <cstdint>
#include <string>

class CComboDlg : public CChoiceDlg {
public:
    static constexpr int kTemplateId = 160;
    static constexpr int kListId = 1062;
    static constexpr int kLabelId = 1063;

    CComboDlg(const std::string& caption, const std::string& label, const std::string& items);

    // After OK: the chosen entry's text and data (empty and -1 for none).
    StringA m_sSelected;
    int32_t m_nSelectedData = -1;

    dialogs::ListBox& List() noexcept { return m_list; }

    void OnCreate() override;
    bool OnInitDialog() override;

protected:
    void ReadResults() override;

private:
    std::string m_label;
    std::string m_items;
    CStaticText m_labelText;
    dialogs::ListBox m_list{true};
};
