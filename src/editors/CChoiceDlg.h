#pragma once
// What the small choice dialogs share: a caption from the caller, "OK" and
// "Cancel", and a modal run that answers kIdOk only after OK, with the
// results read; anything else (Cancel, nobody to answer) is kIdCancel.
#include "editors/CStaticText.h"

#include "platform/dialogs/Button.h"
#include "platform/dialogs/Dialog.h"

#include <string>

class CChoiceDlg : public dialogs::Dialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    int DoModal();
    bool IsEnded() const noexcept { return m_bEnded; }
    dialogs::Button& OkButton() noexcept { return m_ok; }
    dialogs::Button& CancelButton() noexcept { return m_cancel; }

    void OnOK() override;
    void OnCancel() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

protected:
    CChoiceDlg(int nTemplateId, int widthDlu, int heightDlu, const std::string& caption)
        : Dialog(nTemplateId, widthDlu, heightDlu), m_caption(caption) {}
    // The buttons' top in dialog units.
    void CreateButtons(int topDlu);
    virtual void ReadResults() = 0;
    virtual void OnCommand(dialogs::Wnd* /*pSender*/) {}

private:
    void EndDialog(int nResult);

    std::string m_caption;
    dialogs::Button m_ok;
    dialogs::Button m_cancel;
    int m_nResult = kIdCancel;
    bool m_bEnded = false;
};
