/*
 * Builds a column of check boxes from entry text and keeps them in step with a flag word. OnCreate
 * parses the stored text and gives each box its mask as user data. SetValue goes from word to
 * boxes without telling the parent; a click goes through OnMessage to OnCheck, which goes from
 * boxes to word and then notifies.
 */
#include "editors/CBehaviourCtrl.h"

#include <cstdlib>

namespace {
// The pieces between ';' up to the first empty one.
std::vector<std::string> Entries(const std::string& text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos)
            end = text.size();
        // An empty piece ends the list: "a:1;;b:2" yields only "a:1". A single ';' at the very end
        // adds nothing.
        if (end == pos)
            break;
        pieces.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return pieces;
}
} // namespace

int CBehaviourCtrl::CountEntries(const std::string& entries) { return static_cast<int>(Entries(entries).size()); }

bool CBehaviourCtrl::Create(const std::string& entries, const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
    // OnCreate reads m_entries, so the text must be stored before the window is created.
    m_entries = entries;
    SetWindowText("");
    return CreateWnd(pParent, rect, nId);
}

void CBehaviourCtrl::OnCreate() {
    const std::vector<std::string> entries = Entries(m_entries);
    // No entries, no boxes: the row height is never divided by zero.
    if (entries.empty())
        return;
    const dialogs::Rect client = GetClientRect();
    // Whole-number division leaves spare pixels at the bottom: height 100 with three entries gives
    // rows of 33, with boxes at 0-31, 33-64 and 66-97.
    const int h = client.Height() / static_cast<int>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const size_t colon = entry.find(':');
        const std::string name = entry.substr(0, colon);
        // A nameless entry such as ":4" ends the column, so there can be fewer boxes than
        // CountEntries says.
        if (name.empty())
            break;
        // Without a colon the mask reads as 0; such a box is always checked by SetValue and
        // changes no bits.
        const std::string mask = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
        auto pBox = std::make_unique<dialogs::Button>(dialogs::Button::Style::CheckBox);
        const int top = static_cast<int>(i) * h;
        pBox->Create(name, dialogs::Button::Style::CheckBox, {0, top, client.right, top + h - 2}, this, kBoxId);
        pBox->SetUserData(std::atoi(mask.c_str()));
        m_boxes.push_back(std::move(pBox));
    }
}

void CBehaviourCtrl::OnDestroy() {
    while (!m_boxes.empty()) {
        m_boxes.back()->DestroyWindow();
        m_boxes.pop_back();
    }
}

void CBehaviourCtrl::SetValue(uint32_t dwValue) {
    m_dwValue = dwValue;
    for (const auto& pBox : m_boxes) {
        const auto dwMask = static_cast<uint32_t>(pBox->GetUserData());
        pBox->SetCheck((dwMask & dwValue) == dwMask);
    }
}

void CBehaviourCtrl::OnCheck() {
    // Starting from the current word keeps the bits that no box covers.
    uint32_t dwValue = m_dwValue;
    // With "A:1;B:2;AB:3" all checked, clearing A gives 3 after AB, 3 after B and 2 after A;
    // SetValue then unchecks AB.
    for (size_t i = m_boxes.size(); i-- > 0;) {
        const auto dwMask = static_cast<uint32_t>(m_boxes[i]->GetUserData());
        if (m_boxes[i]->GetCheck())
            dwValue |= dwMask;
        else
            dwValue &= ~dwMask;
    }
    SetValue(dwValue);
    NotifyParent(s_msgDataChanged, 0);
}

intptr_t CBehaviourCtrl::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    // All boxes share one id, so the parent check and the id only show that some box was clicked;
    // OnCheck reads them all.
    if (uMsg == dialogs::kWmCommand && lParam == dialogs::kBnClicked && pSender &&
        pSender->GetDlgCtrlID() == kBoxId && pSender->GetParent() == this)
        OnCheck();
    return 0;
}
