/*
 * Lays out a script box and sends its text on. OnCreate makes the controls, OnInitDialog measures
 * their margins, and OnSize uses those to place them again. A click reaches OnSend through
 * OnMessage, and OnSend converts the text with CommandText before queuing it.
 */
#include "editors/CShortScriptEdit.h"

#include "editors/IScriptCommands.h"

#include "core/Logger.h"

#include "platform/dialogs/Desktop.h"

namespace {
constexpr const char* kScriptBoxLog = "editors\\CShortScriptEdit";
} // namespace

std::string CShortScriptEdit::CommandText(const std::string& typed) {
    if (typed.empty())
        return {};
    std::string text;
    text.reserve(typed.size() + 1);
    // "a", CR, LF, "b" becomes "a", LF, "b", LF. A text of only CRs still yields a single LF, not
    // an empty string.
    for (char c : typed)
        if (c != '\r')
            text += c;
    text += '\n';
    return text;
}

void CShortScriptEdit::OnCreate() {
    m_text.CreateWnd(this, dialogs::DluRect(7, 7, 244, 149), kTextId);
    m_send.Create("Send", dialogs::Button::Style::Push, dialogs::DluRect(173, 159, 68, 14), this, kSendId);
}

bool CShortScriptEdit::OnInitDialog() {
    m_text.SetLimitText(kTextLimit);
    const dialogs::Rect client = GetClientRect();
    const dialogs::Rect text = m_text.GetWindowRect();
    const dialogs::Rect send = m_send.GetWindowRect();
    // Each edge is kept relative to the client edge it follows. A right edge at 390 in a client
    // 400 wide gives -10, and so lands at 490 when the width grows to 500.
    m_textMargins = {text.left - client.left, text.top - client.top, text.right - client.right,
                     text.bottom - client.bottom};
    // Both left and right hang on the client's right edge, so the button moves without changing
    // its size.
    m_sendMargins = {send.left - client.right, send.top - client.bottom, send.right - client.right,
                     send.bottom - client.bottom};
    m_bMeasured = true;
    dialogs::Desktop::Instance().SetFocus(&m_text);
    return true;
}

void CShortScriptEdit::OnSize(int width, int height) {
    // A size change may come before OnInitDialog, when there are no margins to apply yet.
    if (!m_bMeasured || !m_text.IsCreated() || !m_send.IsCreated())
        return;
    m_text.MoveWindow({m_textMargins.left, m_textMargins.top, width + m_textMargins.right,
                       height + m_textMargins.bottom});
    m_send.MoveWindow({width + m_sendMargins.left, height + m_sendMargins.top, width + m_sendMargins.right,
                       height + m_sendMargins.bottom});
    m_text.Invalidate();
    m_send.Invalidate();
}

void CShortScriptEdit::OnSend() {
    const std::string text = m_text.IsCreated() ? CommandText(m_text.GetWindowText()) : std::string();
    IScriptCommands* pCommands = IScriptCommands::Get();
    if (!text.empty()) {
        Logger& logger = Logger::Instance();
        if (logger.IsEnabled(Logger::Info))
            logger.Log(Logger::Info, kScriptBoxLog, __LINE__, "script cmd:\n%s", text.c_str());
        if (pCommands)
            pCommands->AddPendingCode(StringA(text.c_str()));
    }
    // Runs for an empty box too: only the logging and queuing depend on there being text.
    Logger::Instance().Flush();
    if (pCommands)
        pCommands->RaiseGameWindow();
    OnOK();
}

intptr_t CShortScriptEdit::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == dialogs::kWmCommand && pSender == &m_send && lParam == dialogs::kBnClicked)
        OnSend();
    return 0;
}
