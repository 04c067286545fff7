#pragma once
// The script box: a text box that grows with the window and a "Send" button
// at its bottom right. "Send" hands the text, with bare line feeds and one
// more at its end, to the mission's pending code, logs it, brings the game's
// window forward and closes the box.
#include "editors/CScriptTextBox.h"

#include "platform/dialogs/Button.h"
#include "platform/dialogs/Dialog.h"

#include <string>

class CShortScriptEdit : public dialogs::Dialog {
public:
    static constexpr int kTemplateId = 163;
    static constexpr int kTextId = 1079;
    static constexpr int kSendId = 1080;
    static constexpr size_t kTextLimit = 262144;
    static constexpr const char* kTitle = "Enter script text";

    CShortScriptEdit() : Dialog(kTemplateId, 258, 178) {}

    // The text as the mission receives it: no CR, one LF more; empty for
    // an empty box.
    static std::string CommandText(const std::string& typed);

    CScriptTextBox& TextBox() noexcept { return m_text; }
    dialogs::Button& SendButton() noexcept { return m_send; }
    void OnSend();

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CScriptTextBox m_text;
    dialogs::Button m_send;
    // Edges of the box and the button less the client's, measured once.
    dialogs::Rect m_textMargins;
    dialogs::Rect m_sendMargins;
    bool m_bMeasured = false;
};
