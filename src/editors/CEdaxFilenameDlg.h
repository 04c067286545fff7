#pragma once
// A file name in an edit box with a "..." button that opens our file
// chooser with the dialog's filter; a chosen file replaces the text and is
// taken at once, a cancelled chooser changes nothing.
#include "editors/CEdaxDialog.h"
#include "editors/CEditEx.h"

#include "platform/dialogs/Button.h"

#include <string>

class CEdaxFilenameDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kEditId = 1001;
    static constexpr int kBrowseId = 1015;

    CEdaxFilenameDlg(EdaxStruct* pOwner, uint32_t dwItem, std::string filter) noexcept
        : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28), m_filter(std::move(filter)) {}

    void SetValue(const std::string& text) { m_edit.SetText(text); }
    std::string GetValue() const { return m_edit.GetWindowText(); }
    const std::string& GetFilter() const noexcept { return m_filter; }
    CEditEx& Edit() noexcept { return m_edit; }
    dialogs::Button& Browse() noexcept { return m_browse; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    void ChooseFile();

    std::string m_filter;
    CEditEx m_edit;
    dialogs::Button m_browse;
};
