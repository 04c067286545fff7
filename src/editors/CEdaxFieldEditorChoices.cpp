#include "editors/CComboAndFileDlg.h"
#include "editors/CComboDlg.h"
#include "editors/CEdaxFieldEditor.h"
#include "editors/CTwoComboDlg.h"
#include "editors/ComboItemList.h"

namespace {
std::string Text(const char* psz) { return psz ? psz : ""; }
} // namespace

bool CEdaxFieldEditor::ChooseFromList(const char* pszPrompt, const char* pszTitle, const std::vector<StringA>& choices,
                                      StringA& sChoice) {
    CComboDlg dialog(Text(pszTitle), Text(pszPrompt), JoinComboItems(choices));
    if (dialog.DoModal() != CChoiceDlg::kIdOk)
        return false;
    sChoice = dialog.m_sSelected;
    return true;
}

bool CEdaxFieldEditor::ChooseFromListAndFile(const char* pszPrompt, const std::vector<StringA>& choices,
                                             const char* pszFileTitle, const char* pszFilter, StringA& sChoice,
                                             StringA& sPath) {
    CComboAndFileDlg dialog(sPath.c_str(), Text(pszFilter), Text(pszFileTitle), Text(pszPrompt),
                            JoinComboItems(choices));
    if (dialog.DoModal() != CChoiceDlg::kIdOk)
        return false;
    sChoice = dialog.m_sSelected;
    sPath = dialog.m_sFilePath;
    return true;
}

bool CEdaxFieldEditor::ChooseFromTwoLists(const char* pszTitle, const char* pszPromptA,
                                          const std::vector<StringA>& choicesA, const char* pszPromptB,
                                          const std::vector<StringA>& choicesB, StringA& sChoiceA, StringA& sChoiceB) {
    CTwoComboDlg dialog(Text(pszTitle), Text(pszPromptA), JoinComboItems(choicesA), Text(pszPromptB),
                        JoinComboItems(choicesB));
    if (dialog.DoModal() != CChoiceDlg::kIdOk)
        return false;
    sChoiceA = dialog.m_sFirst;
    sChoiceB = dialog.m_sSecond;
    return true;
}
