/*
 * Paints a button in its colour and lets the user choose another. Releasing the mouse opens the
 * dialog with the current colour, and the callback stores the answer and notifies the parent.
 * SetColor only repaints, without a notification.
 */
#include "editors/CColorButton.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

void CColorButton::SetColor(dialogs::ColorRef color) {
    m_color = color;
    Invalidate();
}

void CColorButton::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, m_color);
    list.Line({0, client.bottom - 1}, {0, 0}, editorcolors::kHighlight);
    list.Line({0, 0}, {client.right - 1, 0}, editorcolors::kHighlight);
    list.Line({client.right - 1, 0}, {client.right - 1, client.bottom - 1}, editorcolors::kShadow);
    list.Line({0, client.bottom - 1}, {client.right - 1, client.bottom - 1}, editorcolors::kShadow);
}

void CColorButton::OnLButtonUp(dialogs::Point) {
    // m_self goes with the button, so lock() fails afterwards. It holds just a pointer and does
    // not keep the button alive.
    std::weak_ptr<CColorButton*> self = m_self;
    dialogs::Desktop::Instance().ChooseColor(m_color, [self](dialogs::ColorRef chosen) {
        const std::shared_ptr<CColorButton*> alive = self.lock();
        if (!alive)
            return;
        CColorButton* button = *alive;
        // Stored before notifying, so a parent calling GetColor sees the new colour.
        button->m_color = chosen;
        button->NotifyParent(m_uMsgDataChanged, static_cast<intptr_t>(chosen));
        button->Invalidate();
    });
}
