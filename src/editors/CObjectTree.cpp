/*
 * Pairs left presses on one row into double clicks and reports these, and gained focus, to the
 * parent.
 */
#include "editors/CObjectTree.h"

void CObjectTree::OnLButtonDown(dialogs::Point client) {
    const Handle hHit = HitTest(client);
    const auto now = std::chrono::steady_clock::now();
    const bool bDouble = hHit && hHit == m_hLastClicked && now - m_lastClick <= kDoubleClickTime;
    TreeCtrl::OnLButtonDown(client);
    // Forgotten after a double click, so a third quick press starts a new pair.
    m_hLastClicked = bDouble ? nullptr : hHit;
    m_lastClick = now;
    if (bDouble)
        NotifyParent(dialogs::kWmNotify, kNmDblClk);
}

void CObjectTree::OnSetFocus() { NotifyParent(dialogs::kWmNotify, kNmSetFocus); }
