/*
 * Adds a disabled state to the check box: input reaches the base button only while the box is
 * enabled, and painting switches to a grey version.
 */
#include "editors/CPECheckBox.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

namespace {
constexpr int kPECheckSize = 13;
constexpr dialogs::ColorRef kPEGreyText = dialogs::Rgb(128, 128, 128);
} // namespace

void CPECheckBox::EnableWindow(bool bEnable) noexcept
{
    m_bEnabled = bEnable;
    Invalidate();
}

// Press, release and key are each held back, so user input cannot change the check mark of a
// disabled box; its state is kept and still painted.
void CPECheckBox::OnLButtonDown(dialogs::Point client)
{
    if (m_bEnabled)
        dialogs::Button::OnLButtonDown(client);
}

void CPECheckBox::OnLButtonUp(dialogs::Point client)
{
    if (m_bEnabled)
        dialogs::Button::OnLButtonUp(client);
}

void CPECheckBox::OnKeyDown(int vk)
{
    if (m_bEnabled)
        dialogs::Button::OnKeyDown(vk);
}

void CPECheckBox::OnPaint(dialogs::DrawList& list)
{
    if (m_bEnabled) {
        dialogs::Button::OnPaint(list);
        return;
    }
    const dialogs::Rect client = GetClientRect();
    // Centres the box: in a client 21 high it starts at 4, and the tick runs (3, 10), (5, 13),
    // (10, 7).
    const int top = (client.Height() - kPECheckSize) / 2;
    const dialogs::Rect box{0, top, kPECheckSize, top + kPECheckSize};
    list.FillRect(box, editorcolors::kFace);
    list.FrameRect(box, editorcolors::kShadow);
    if (GetCheck()) {
        list.Line({3, top + 6}, {5, top + 9}, kPEGreyText);
        list.Line({5, top + 9}, {10, top + 3}, kPEGreyText);
    }
    const int textTop = (client.Height() - static_cast<int>(editorcolors::kFontSize)) / 2;
    list.Text({kPECheckSize + 4, textTop}, GetWindowText(), kPEGreyText, editorcolors::kFontSize);
}
