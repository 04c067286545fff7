/*
 * Changes the number in the parent edit box by clicks and by vertical dragging. A press announces
 * the start of the spin, takes the mouse capture and makes one step; moves then add to the value
 * until the release announces the end. Each change reads the edit's text and writes it back, so no
 * value is kept here, and the messages go to the edit's parent.
 */
#include "editors/CSpinEx.h"

#include "editors/EditorColors.h"

#include "editors/CSpinEditEx.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

float CSpinEx::EffectiveStep() const noexcept {
    const dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    const bool shift = desktop.IsKeyDown(dialogs::vk::kShift);
    const bool control = desktop.IsKeyDown(dialogs::vk::kControl);
    // With the default step of 0.1, Shift gives 0.01 and Ctrl gives 1. The keys are read at each
    // change, so they can be pressed or let go during a drag.
    if (shift && !control)
        return m_fStep * 0.1f;
    if (control && !shift)
        return m_fStep * 10.0f;
    return m_fStep;
}

// Under a parent of another type the buddy stays null, and the button changes no value and sends
// no notice.
void CSpinEx::OnCreate() { m_pBuddy = dynamic_cast<CSpinEditEx*>(GetParent()); }

void CSpinEx::NotifyBuddyParent(unsigned uMsg) {
    if (m_pBuddy)
        m_pBuddy->NotifyParent(uMsg, 0);
}

void CSpinEx::OnDeltaPos(int nDelta) {
    if (!m_pBuddy)
        return;
    m_pBuddy->SetValue(m_pBuddy->GetValue() + static_cast<float>(nDelta) * EffectiveStep());
    NotifyBuddyParent(CSpinEditEx::s_uMsgValueChanged);
}

void CSpinEx::OnLButtonDown(dialogs::Point client) {
    m_bDragging = 1;
    NotifyBuddyParent(CSpinEditEx::s_uMsgBeginSpin);
    // The capture keeps the moves coming when the cursor leaves the narrow button.
    dialogs::Desktop::Instance().SetCapture(this);
    OnDeltaPos(client.y < GetClientRect().Height() / 2 ? 1 : -1);
    Invalidate();
}

void CSpinEx::OnLButtonUp(dialogs::Point) {
    m_bDragging = 0;
    NotifyBuddyParent(CSpinEditEx::s_uMsgEndSpin);
    if (dialogs::Desktop::Instance().GetCapture() == this)
        dialogs::Desktop::Instance().ReleaseCapture();
    Invalidate();
}

void CSpinEx::OnMouseMove(dialogs::Point client, unsigned) {
    // Idle moves keep the last position current, so the first move of a drag is measured from
    // where the cursor stood before the press.
    if (!m_bDragging) {
        m_nLastX = client.x;
        m_nLastY = client.y;
        return;
    }
    if (m_bSkipNextMove) {
        // The echo of a cursor jump to the other edge: nothing moved.
        m_bSkipNextMove = 0;
    } else {
        // Screen y grows downwards, so moving up raises the value: from y 20 to 17 at a step of
        // 0.1 adds 0.3.
        if (m_pBuddy)
            m_pBuddy->SetValue(m_pBuddy->GetValue() + static_cast<float>(m_nLastY - client.y) * EffectiveStep());
        dialogs::Desktop& desktop = dialogs::Desktop::Instance();
        const dialogs::Point screen = ClientToScreen(client);
        const int height = desktop.ScreenHeight();
        // On a screen 1080 high, reaching 0 jumps to 1078 and reaching 1079 jumps to 1. Landing
        // one pixel inside the edge keeps the jump from setting off another, and the flag keeps
        // its distance out of the value.
        if (screen.y == 0) {
            m_bSkipNextMove = 1;
            desktop.SetCursorPos({screen.x, height - 2});
        } else if (screen.y == height - 1) {
            m_bSkipNextMove = 1;
            desktop.SetCursorPos({screen.x, 1});
        }
    }
    NotifyBuddyParent(CSpinEditEx::s_uMsgValueChanged);
    m_nLastX = client.x;
    m_nLastY = client.y;
}

void CSpinEx::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    const int half = client.Height() / 2;
    list.FillRect(client, editorcolors::kFace);
    list.FrameRect({0, 0, client.right, half}, editorcolors::kShadow);
    list.FrameRect({0, half, client.right, client.bottom}, editorcolors::kShadow);
    const int cx = client.Width() / 2;
    const int quarter = half / 2;
    list.FillTriangle({cx - 3, quarter + 2}, {cx + 4, quarter + 2}, {cx, quarter - 2}, editorcolors::kText);
    list.FillTriangle({cx - 3, half + quarter - 2}, {cx + 4, half + quarter - 2}, {cx, half + quarter + 2}, editorcolors::kText);
}
