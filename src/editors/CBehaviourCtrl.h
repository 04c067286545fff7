#pragma once
// A column of check boxes editing a 32-bit flag word: one box per entry of
// "name:mask;" text, checked while all of its mask's bits are set. A click
// reads the boxes from the last to the first into the word (so a box whose
// mask covers others decides last), checks again what the word covers and
// tells the parent with its named message.
#include "platform/dialogs/Button.h"
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBehaviourCtrl : public dialogs::Wnd {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CBehaviourCtrl::s_msgDataChanged");
    static constexpr int kBoxId = 46;

    // The number of non-empty entries before the first empty one.
    static int CountEntries(const std::string& entries);

    bool Create(const std::string& entries, const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId);
    void SetValue(uint32_t dwValue);
    uint32_t GetValue() const noexcept { return m_dwValue; }
    int BoxCount() const noexcept { return static_cast<int>(m_boxes.size()); }
    dialogs::Button& Box(int nIndex) { return *m_boxes[static_cast<size_t>(nIndex)]; }
    void OnCheck();

    void OnCreate() override;
    void OnDestroy() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    std::string m_entries;
    uint32_t m_dwValue = 0;
    std::vector<std::unique_ptr<dialogs::Button>> m_boxes;
};
