/*
 * Asks for one entry of a list: OnInitDialog fills the box from the item string kept since
 * construction, and ReadResults copies the choice into the public result members.
 */
#include "editors/CComboDlg.h"

#include "editors/ComboItemList.h"

CComboDlg::CComboDlg(const std::string& caption, const std::string& label, const std::string& items)
    : CChoiceDlg(kTemplateId, 186, 46, caption), m_label(label), m_items(items) {}

void CComboDlg::OnCreate() {
    m_labelText.Create(m_label, dialogs::DluRect(7, 7, 78, 8), this, kLabelId);
    m_list.Create(true, dialogs::DluRect(88, 7, 91, 14), this, kListId);
    CreateButtons(25);
}

bool CComboDlg::OnInitDialog() {
    FillComboList(m_list, m_items);
    return true;
}

void CComboDlg::ReadResults() { ReadComboChoice(m_list, m_sSelected, m_nSelectedData); }
