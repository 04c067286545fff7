/*
 * Builds a dialog that returns a list entry together with a file path. OnCreate makes the
 * controls, OnInitDialog fills them from the constructor's strings, and OnBrowse swaps the path
 * for one picked through the editor. m_sFilePath carries the path in and out, and ReadResults
 * takes its final text from the box.
 */
#include "editors/CComboAndFileDlg.h"

#include "editors/ComboItemList.h"

#include "edax/EdaxEditor.h"

#include <cctype>

namespace {
// Folders compare without case, either slash standing for the other.
int Fold(char c) { return c == '\\' ? '/' : std::tolower(static_cast<unsigned char>(c)); }
} // namespace

CComboAndFileDlg::CComboAndFileDlg(const std::string& path, const std::string& filter, const std::string& caption,
                                   const std::string& label, const std::string& items)
    : CChoiceDlg(kTemplateId, 186, 65, caption), m_sFilePath(path.c_str()), m_filter(filter), m_label(label),
      m_items(items) {}

// With the base "C:\Game\", the path "c:/game/tex/a.dds" gives "tex/a.dds". Only the prefix is
// folded for the comparison; the rest keeps its case and slashes, and an empty base leaves the
// path whole.
std::string CComboAndFileDlg::RelativeToBase(const std::string& path) {
    const std::string& base = s_baseFolder;
    if (base.empty() || path.size() < base.size())
        return path;
    for (size_t i = 0; i < base.size(); ++i)
        if (Fold(path[i]) != Fold(base[i]))
            return path;
    return path.substr(base.size());
}

void CComboAndFileDlg::OnCreate() {
    m_labelText.Create(m_label, dialogs::DluRect(7, 7, 78, 8), this, kLabelId);
    m_list.Create(true, dialogs::DluRect(88, 7, 91, 14), this, kListId);
    m_file.CreateWnd(this, dialogs::DluRect(7, 25, 152, 14), kFileId);
    m_browse.Create("...", dialogs::Button::Style::Push, dialogs::DluRect(161, 25, 18, 14), this, kBrowseId);
    CreateButtons(44);
}

bool CComboAndFileDlg::OnInitDialog() {
    FillComboList(m_list, m_items);
    m_file.SetText(m_sFilePath.c_str());
    return true;
}

void CComboAndFileDlg::OnCommand(dialogs::Wnd* pSender) {
    if (pSender == &m_browse)
        OnBrowse();
}

void CComboAndFileDlg::OnBrowse() {
    // The typed text is taken first so that the chooser is handed what the box shows. Without an
    // editor, or when ChooseFile returns false, the box stays as it was.
    m_sFilePath = StringA(m_file.GetWindowText().c_str());
    IEdaxEditor* pEditor = EdaxEditor::Get();
    StringA sChosen = m_sFilePath;
    if (!pEditor || !pEditor->ChooseFile(m_filter.c_str(), sChosen))
        return;
    m_sFilePath = StringA(RelativeToBase(sChosen.c_str()).c_str());
    m_file.SetText(m_sFilePath.c_str());
}

void CComboAndFileDlg::ReadResults() {
    ReadComboChoice(m_list, m_sSelected, m_nSelectedData);
    m_sFilePath = StringA(m_file.GetWindowText().c_str());
}
