/*
 * Keeps the focus, capture, held modifier keys, cursor and screen size that the dialog windows
 * share, in one process-wide object. Cursor moves pass through Confine before they are stored, and
 * SetCursorPos also reports the result to the warp handler. Requests that need a person or a real
 * window go to registered handlers; with none set they are dropped, or return false where the
 * caller would wait.
 */
#include "platform/dialogs/Desktop.h"

#include "platform/dialogs/Wnd.h"

#include <algorithm>

namespace dialogs {

Desktop& Desktop::Instance() {
    static Desktop desktop;
    return desktop;
}

// The focus and capture pointers go too, without an OnKillFocus to the window that had the focus.
void Desktop::Reset() { *this = Desktop(); }

void Desktop::SetFocus(Wnd* pWnd) {
    if (pWnd == m_pFocus)
        return;
    Wnd* old = m_pFocus;
    // Stored before either window is told, so a handler that asks for the focus sees the new one,
    // and one that moves it again is not overwritten.
    m_pFocus = pWnd;
    if (old)
        old->OnKillFocus();
    // OnKillFocus may have moved the focus elsewhere; pWnd is then not told that it gained it.
    if (pWnd && m_pFocus == pWnd)
        pWnd->OnSetFocus();
}

// Clears the pointers without calling the window, which is going away.
void Desktop::Forget(const Wnd* pWnd) noexcept {
    if (m_pFocus == pWnd)
        m_pFocus = nullptr;
    if (m_pCapture == pWnd)
        m_pCapture = nullptr;
}

bool Desktop::IsKeyDown(int vk) const noexcept {
    if (vk == vk::kShift)
        return m_bShift;
    if (vk == vk::kControl)
        return m_bControl;
    return false;
}

void Desktop::SetKeyDown(int vk, bool bDown) noexcept {
    if (vk == vk::kShift)
        m_bShift = bDown;
    else if (vk == vk::kControl)
        m_bControl = bDown;
}

void Desktop::SetScreenSize(int width, int height) noexcept {
    // At least 1, so that size - 1 in Confine never falls below 0; std::clamp needs its bounds in
    // order.
    m_nScreenWidth = std::max(width, 1);
    m_nScreenHeight = std::max(height, 1);
}

Point Desktop::Confine(Point p) const noexcept {
    p.x = std::clamp(p.x, 0, m_nScreenWidth - 1);
    p.y = std::clamp(p.y, 0, m_nScreenHeight - 1);
    if (m_clip) {
        // The right edge is exclusive: left 10 and right 20 allow 10 to 19. For an empty or
        // reversed rectangle, max keeps the bounds in order and pins the cursor to the left edge.
        // Applied after the screen limits, the clip wins where the two conflict.
        p.x = std::clamp(p.x, m_clip->left, std::max(m_clip->left, m_clip->right - 1));
        p.y = std::clamp(p.y, m_clip->top, std::max(m_clip->top, m_clip->bottom - 1));
    }
    return p;
}

Point Desktop::MoveCursor(Point screen) noexcept {
    m_cursor = Confine(screen);
    return m_cursor;
}

void Desktop::SetCursorPos(Point screen) {
    m_cursor = Confine(screen);
    if (m_warp)
        m_warp(m_cursor);
}

void Desktop::ClipCursor(const Rect* pRect) {
    if (pRect)
        m_clip = *pRect;
    else
        m_clip.reset();
    // The stored cursor moves inside the new clip at once, but the warp handler is not called for
    // it.
    if (m_clip)
        m_cursor = Confine(m_cursor);
    if (m_clipHandler)
        m_clipHandler(pRect);
}

void Desktop::TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, MenuAnswer answer) {
    if (m_menu)
        m_menu(items, screen, std::move(answer));
}

void Desktop::ChooseColor(ColorRef initial, ColorAnswer onOk) {
    if (m_color)
        m_color(initial, std::move(onOk));
}

void Desktop::MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                         MessageAnswer answer) {
    if (m_message)
        m_message(text, caption, buttons, icon, std::move(answer));
}

void Desktop::ChooseFile(const FileRequest& request, FileAnswer answer) {
    if (m_file)
        m_file(request, std::move(answer));
}

void Desktop::ShowTopLevel(Wnd& root, const TopLevelStyle& style) {
    if (m_topLevel)
        m_topLevel(root, &style);
}

void Desktop::RemoveTopLevel(Wnd& root) {
    if (m_topLevel)
        m_topLevel(root, nullptr);
}

bool Desktop::RunModal(Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended) {
    if (!m_modal)
        return false;
    // The handler may be replaced while it runs (a nested dialog's owner).
    const ModalHandler handler = m_modal;
    handler(root, style, ended);
    // True says only that a handler ran; it may also return because nobody was left to answer.
    return true;
}

bool Desktop::WaitFor(const std::function<bool()>& ended) {
    if (!m_wait)
        return false;
    // Called through a copy, so replacing m_wait meanwhile does not destroy the function being
    // run.
    const WaitHandler handler = m_wait;
    handler(ended);
    return true;
}

} // namespace dialogs
