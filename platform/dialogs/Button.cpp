/*
 * Draws and drives a push button or check box. A mouse press only arms it; the release disarms it
 * and calls Click if the point is still inside, while the space key calls Click directly. Click
 * flips a check box before notifying the parent, so the parent can read the new state with
 * GetCheck. OnPaint draws from the pressed and checked flags, and changes to them ask for a
 * repaint.
 */
#include "platform/dialogs/Button.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DrawList.h"

namespace dialogs {
namespace {
constexpr int kCheckBoxSize = 13;
} // namespace

bool Button::Create(const std::string& caption, Style style, const Rect& rect, Wnd* pParent, int nId) {
    m_style = style;
    SetWindowText(caption);
    return CreateWnd(pParent, rect, nId);
}

void Button::SetCheck(bool bChecked) noexcept {
    m_bChecked = bChecked;
    Invalidate();
}

void Button::Click() {
    if (m_style == Style::CheckBox)
        SetCheck(!m_bChecked);
    NotifyParent(kWmCommand, kBnClicked);
}

void Button::OnLButtonDown(Point) {
    m_bPressed = true;
    Invalidate();
}

void Button::OnLButtonUp(Point client) {
    // Must be worked out before the flag is cleared. A release without a press here, or one
    // dragged outside, is no click.
    const bool bClick = m_bPressed && GetClientRect().Contains(client);
    m_bPressed = false;
    Invalidate();
    // Comes last, so the pressed state is already cleared when the parent hears of the click.
    if (bClick)
        Click();
}

void Button::OnKeyDown(int vk) {
    // 0x20 is the space bar; it acts on key down, without the pressed look.
    if (vk == 0x20)
        Click();
}

void Button::OnPaint(DrawList& list) {
    const Rect client = GetClientRect();
    const int textTop = (client.Height() - static_cast<int>(Dialog::kFontSize)) / 2;
    if (m_style == Style::CheckBox) {
        const int top = (client.Height() - kCheckBoxSize) / 2;
        const Rect box{0, top, kCheckBoxSize, top + kCheckBoxSize};
        list.FillRect(box, m_bPressed ? Dialog::kFace : Dialog::kWhite);
        list.FrameRect(box, Dialog::kShadow);
        if (m_bChecked) {
            list.Line({3, top + 6}, {5, top + 9}, Dialog::kBlack);
            list.Line({5, top + 9}, {10, top + 3}, Dialog::kBlack);
        }
        list.Text({kCheckBoxSize + 4, textTop}, GetWindowText(), Dialog::kBlack, Dialog::kFontSize);
        return;
    }
    list.FillRect(client, Dialog::kFace);
    // Light top and left edges with dark bottom and right ones look raised; swapping the colours
    // while pressed makes the button look sunken.
    list.Line({0, 0}, {client.right - 1, 0}, m_bPressed ? Dialog::kShadow : Dialog::kWhite);
    list.Line({0, 0}, {0, client.bottom - 1}, m_bPressed ? Dialog::kShadow : Dialog::kWhite);
    list.Line({0, client.bottom - 1}, {client.right - 1, client.bottom - 1}, m_bPressed ? Dialog::kWhite : Dialog::kShadow);
    list.Line({client.right - 1, 0}, {client.right - 1, client.bottom - 1}, m_bPressed ? Dialog::kWhite : Dialog::kShadow);
    // Estimates 7 pixels a character instead of measuring: "OK" counts as 14, so on a 50-pixel
    // button it starts at 18.
    const int textWidth = static_cast<int>(GetWindowText().size()) * 7;
    list.Text({(client.Width() - textWidth) / 2, textTop}, GetWindowText(), Dialog::kBlack, Dialog::kFontSize);
}

} // namespace dialogs
