/*
 * Pairs a colour with a scale field and gives out their product as three floats. The field is
 * created with the control, follows its size and is destroyed with it; its value changes are
 * passed on as the control's own message.
 */
#include "editors/CColorCtrl.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

// Anchored to the bottom edge: a 200 by 100 control gives {56, 74, 194, 94}.
dialogs::Rect CColorCtrl::ScaleRect(int width, int height) const noexcept {
    return {56, height - 26, width - 6, height - 6};
}

void CColorCtrl::OnCreate() {
    const dialogs::Rect client = GetClientRect();
    m_scale.Create(ScaleRect(client.right, client.bottom), this, kScaleId);
    m_scale.SetValue(1.0f);
}

void CColorCtrl::OnSize(int width, int height) {
    if (m_scale.IsCreated())
        m_scale.MoveWindow(ScaleRect(width, height));
}

void CColorCtrl::OnDestroy() { m_scale.DestroyWindow(); }

void CColorCtrl::GetScaledColor(float& r, float& g, float& b) const {
    // Brings bytes to the range 0 to 1 before scaling: 255 at scale 0.5 gives about 0.5.
    const float scale = GetScale() * (1.0f / 255.0f);
    r = static_cast<float>(dialogs::RedOf(m_uColor)) * scale;
    g = static_cast<float>(dialogs::GreenOf(m_uColor)) * scale;
    b = static_cast<float>(dialogs::BlueOf(m_uColor)) * scale;
}

void CColorCtrl::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kFace);
    list.FrameRect(client, editorcolors::kFrame);
    // The 26 matches the top of ScaleRect, keeping the label beside the field.
    list.Text({6, client.bottom - 26 + 3}, "Scale:", editorcolors::kText, editorcolors::kFontSize);
}

intptr_t CColorCtrl::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == CSpinEditEx::s_uMsgValueChanged && pSender == &m_scale)
        NotifyParent(s_msgDataChanged, 0);
    return 0;
}
