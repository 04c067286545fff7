/*
 * Shows the choices in a list box and converts between the selected entry and its number. OnCreate
 * makes the list and OnInitDialog fills it, so SetValue finds an entry only after both. A new
 * selection is read back into the record at once.
 */
#include "editors/CEdaxEnumIntDlg.h"

#include "editors/EdaxChoiceList.h"
#include "editors/EdaxDialogLayout.h"

CEdaxEnumIntDlg::CEdaxEnumIntDlg(EdaxStruct* pOwner, uint32_t dwItem, const std::string& choices)
    : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 206), m_choices(EdaxNormaliseChoiceList(choices)) {}

void CEdaxEnumIntDlg::OnCreate() { m_list.Create(true, dialogs::DluRect(7, 7, 132, 192), this, kListId); }

bool CEdaxEnumIntDlg::OnInitDialog() {
    for (const auto& [label, value] : EdaxChoiceEntries(m_choices)) {
        // The list is sorted, so the value is attached at the index where the label landed, not at
        // its place in the choices.
        const int index = m_list.AddString(label);
        m_list.SetItemData(index, value);
    }
    return true;
}

void CEdaxEnumIntDlg::SetValue(uint32_t dwValue) {
    int found = 0;
    // The loop does not stop at a match: with values 0, 1, 1 in list order, a 1 selects index 2. A
    // value not in the list leaves index 0.
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (static_cast<uint32_t>(m_list.GetItemData(i)) == dwValue)
            found = i;
    m_list.SetCurSel(found);
}

uint32_t CEdaxEnumIntDlg::GetValue() const noexcept {
    const int selected = m_list.GetCurSel();
    return selected == dialogs::ListBox::kNone ? 0 : static_cast<uint32_t>(m_list.GetItemData(selected));
}

void CEdaxEnumIntDlg::OnSize(int width, int height) {
    edaxlayout::Place(GetDlgItem(kListId), 11, 11, width - 22, height - 22);
}

intptr_t CEdaxEnumIntDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == dialogs::kWmCommand && pSender == &m_list && lParam == dialogs::kLbnSelChange)
        ReadBack();
    return 0;
}
