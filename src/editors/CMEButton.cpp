/*
 * Keeps a pressed flag between button down and button up, and reports a click when the release
 * falls inside the client area.
 */
#include "editors/CMEButton.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

void CMEButton::OnPaint(dialogs::DrawList& list)
{
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kFace);
    list.FrameRect(client, m_bPressed ? editorcolors::kDarkShadow : editorcolors::kShadow);
    list.Text({4, 1}, GetWindowText(), editorcolors::kText, editorcolors::kFontSize);
}

void CMEButton::OnLButtonDown(dialogs::Point client)
{
    (void)client;
    m_bPressed = true;
    Invalidate();
}

void CMEButton::OnLButtonUp(dialogs::Point client)
{
    // The flag is cleared before Click, so the parent's handler runs with the button already
    // released.
    const bool bWasPressed = m_bPressed;
    m_bPressed = false;
    Invalidate();
    if (bWasPressed && GetClientRect().Contains(client))
        Click();
}
