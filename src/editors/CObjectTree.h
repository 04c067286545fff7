#pragma once
// The object editor's tree: a second left press on the same row soon after
// the first is a double click, told to the parent (kWmNotify, kNmDblClk).
#include "platform/dialogs/TreeCtrl.h"

#include <chrono>

class CObjectTree : public dialogs::TreeCtrl {
public:
    static constexpr intptr_t kNmDblClk = -3;
    static constexpr intptr_t kNmSetFocus = -7;
    static constexpr std::chrono::milliseconds kDoubleClickTime{500};

    void OnLButtonDown(dialogs::Point client) override;
    void OnSetFocus() override;

private:
    Handle m_hLastClicked = nullptr;
    std::chrono::steady_clock::time_point m_lastClick;
};
