#pragma once
// One choice from a sorted list and a file: typed in its box or chosen with
// "...", made relative to the game's base folder when it lies inside it.
#include "editors/CChoiceDlg.h"
#include "editors/CEditEx.h"

#include "core/StringA.h"

#include "platform/dialogs/ListBox.h"

#include <cstdint>
#include <string>

class CComboAndFileDlg : public CChoiceDlg {
public:
    static constexpr int kTemplateId = 162;
    static constexpr int kBrowseId = 1015;
    static constexpr int kFileId = 1061;
    static constexpr int kListId = 1062;
    static constexpr int kLabelId = 1063;

    CComboAndFileDlg(const std::string& path, const std::string& filter, const std::string& caption,
                     const std::string& label, const std::string& items);

    // The game's base folder, set once at start-up.
    static void SetBaseFolder(const std::string& folder) { s_baseFolder = folder; }
    static const std::string& BaseFolder() noexcept { return s_baseFolder; }
    // The path relative to the base folder when the folder (without regard
    // to case) begins it; any other path whole.
    static std::string RelativeToBase(const std::string& path);

    StringA m_sFilePath;
    StringA m_sSelected;
    int32_t m_nSelectedData = -1;

    dialogs::ListBox& List() noexcept { return m_list; }
    CEditEx& FileBox() noexcept { return m_file; }
    dialogs::Button& BrowseButton() noexcept { return m_browse; }

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnBrowse();

protected:
    void ReadResults() override;
    void OnCommand(dialogs::Wnd* pSender) override;

private:
    static inline std::string s_baseFolder;

    std::string m_filter;
    std::string m_label;
    std::string m_items;
    CStaticText m_labelText;
    dialogs::ListBox m_list{true};
    CEditEx m_file;
    dialogs::Button m_browse;
};
