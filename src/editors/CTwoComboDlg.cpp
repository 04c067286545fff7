/*
 * Builds a dialog with two labelled lists from item texts given at construction. OnCreate makes
 * the controls, OnInitDialog fills both lists through the shared combo item helpers, and
 * ReadResults copies the two choices into the public members.
 */
#include "editors/CTwoComboDlg.h"

#include "editors/ComboItemList.h"

CTwoComboDlg::CTwoComboDlg(const std::string& caption, const std::string& firstLabel, const std::string& firstItems,
                           const std::string& secondLabel, const std::string& secondItems)
    : CChoiceDlg(kTemplateId, 186, 60, caption), m_firstLabel(firstLabel), m_firstItems(firstItems),
      m_secondLabel(secondLabel), m_secondItems(secondItems) {}

void CTwoComboDlg::OnCreate() {
    // The lists open downwards in a drop-down; here each keeps one row's band.
    m_firstLabelText.Create(m_firstLabel, dialogs::DluRect(7, 7, 78, 8), this, kFirstLabelId);
    m_first.Create(true, dialogs::DluRect(88, 7, 91, 14), this, kFirstListId);
    m_secondLabelText.Create(m_secondLabel, dialogs::DluRect(7, 22, 78, 8), this, kSecondLabelId);
    m_second.Create(true, dialogs::DluRect(88, 22, 91, 14), this, kSecondListId);
    CreateButtons(39);
}

bool CTwoComboDlg::OnInitDialog() {
    FillComboList(m_first, m_firstItems);
    FillComboList(m_second, m_secondItems);
    return true;
}

// A list without a selection yields an empty text and -1, so a choice from an earlier read does
// not survive.
void CTwoComboDlg::ReadResults() {
    ReadComboChoice(m_first, m_sFirst, m_nFirstData);
    ReadComboChoice(m_second, m_sSecond, m_nSecondData);
}
