/*
 * Runs the file chooser and the list dialogs for the records, and returns only when the user has
 * answered or the wait has ended. The list dialogs run through DoModal, while the file chooser
 * answers through a callback that ChooseFile waits for on the desktop. Each method writes its
 * results only after a confirmed choice, so on false the caller's strings are unchanged.
 */
#include "editors/CComboAndFileDlg.h"
#include "editors/CComboDlg.h"
#include "editors/CEdaxFieldEditor.h"
#include "editors/CTwoComboDlg.h"
#include "editors/ComboItemList.h"

#include "platform/dialogs/Desktop.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// A std::string must not be built from a null pointer, so null becomes an empty text.
std::string Text(const char* psz) { return psz ? psz : ""; }

// Where the chooser starts: the folder of the path given (a relative one
// taken from the game data's folder), else the game data's folder.
std::string StartFolder(std::string path) {
    // With one kind of slash, a single search finds the folder's end. For a base of Data and a
    // path of Maps\a.txt the result is Data/Maps/.
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = CComboAndFileDlg::BaseFolder();
    // A folder that begins with a slash is used as it is. Testing the base for empty here also
    // allows the call of back() below.
    if (base.empty() || (!folder.empty() && folder.front() == '/'))
        return folder;
    std::replace(base.begin(), base.end(), '\\', '/');
    // Without this slash the base's last folder and the path's first would run together, as in
    // DataMaps/.
    if (base.back() != '/')
        base += '/';
    return base + folder;
}
} // namespace

bool CEdaxFieldEditor::ChooseFile(const char* pszFilter, StringA& sPath) {
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    // Nobody to wait with: no chooser is left open behind the caller.
    if (!desktop.CanWait())
        return false;
    dialogs::FileRequest request;
    request.filter = Text(pszFilter);
    request.initialName = sPath.c_str();
    request.initialFolder = StartFolder(sPath.c_str());
    // Shared with the chooser, which may answer after this call has given up.
    auto answer = std::make_shared<std::optional<std::string>>();
    // The lambda holds its own share of the answer, so a late call still writes to live memory.
    desktop.ChooseFile(request, [answer](const std::string& path) { *answer = path; });
    desktop.WaitFor([answer] { return answer->has_value(); });
    // No value means that no answer came before the wait ended; an empty path means an answer
    // without a file. Both count as cancelled.
    if (!answer->has_value() || (*answer)->empty())
        return false;
    sPath = StringA((*answer)->c_str());
    return true;
}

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
    // The caller's path is the dialog's starting value as well as the place for the result, so it
    // is replaced only after OK.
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
    // The first result belongs to the A list and the second to the B list, in the order the
    // constructor takes them.
    sChoiceA = dialog.m_sFirst;
    sChoiceB = dialog.m_sSecond;
    return true;
}
