/*
 * Keeps one line in the window text and a selection as two offsets into it; an empty selection is
 * the caret. Typing and deleting go through ReplaceSelection, which rebuilds the text and places
 * the caret. Key presses and accepted characters set the modified flag, and Enter or losing focus
 * reports through the virtual NotifyChange, which a subclass can redirect. Offsets must stay
 * within the text, so new text is set before SetSel, which clamps to the current length.
 */
#include "editors/CEditEx.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace {
// A rough advance of the 14-pixel font, for the caret and selection marks.
constexpr int kCharWidth = 7;
} // namespace

void CEditEx::NotifyChange() { NotifyParent(s_msgEnter, 0); }

void CEditEx::SetSel(int nStart, int nEnd) noexcept {
    const int n = static_cast<int>(GetWindowText().size());
    if (nEnd < 0)
        nEnd = n;
    // The end is clamped against the new start, which keeps the two in order: with "abc", (5, 1)
    // becomes (3, 3).
    m_nSelStart = std::clamp(nStart, 0, n);
    m_nSelEnd = std::clamp(nEnd, m_nSelStart, n);
}

void CEditEx::SetText(const std::string& text) {
    SetWindowText(text);
    SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    Invalidate();
}

bool CEditEx::Accepts(unsigned ch) const { return ch >= 32 && ch < 256 && ch != 127; }

void CEditEx::OnKeyDown(int vk) {
    m_bModified = 1;
    const int n = static_cast<int>(GetWindowText().size());
    switch (vk) {
    case dialogs::vk::kReturn:
        NotifyChange();
        // A negative end means the end of the text, so this selects the whole line and the next
        // accepted character replaces it.
        SetSel(0, -1);
        break;
    case dialogs::vk::kLeft: {
        // With a selection, Left collapses to its start without a further step: 2..5 gives caret
        // 2, while a bare caret at 2 moves to 1.
        const int caret = std::max(m_nSelStart - (m_nSelStart == m_nSelEnd ? 1 : 0), 0);
        SetSel(caret, caret);
        break;
    }
    case dialogs::vk::kRight: {
        const int caret = std::min(m_nSelEnd + (m_nSelStart == m_nSelEnd ? 1 : 0), n);
        SetSel(caret, caret);
        break;
    }
    case dialogs::vk::kHome:
        SetSel(0, 0);
        break;
    case dialogs::vk::kEnd:
        SetSel(n, n);
        break;
    case dialogs::vk::kDelete:
        DeleteForward();
        break;
    default:
        break;
    }
    Invalidate();
}

void CEditEx::OnChar(unsigned ch) {
    // Enter is handled as a key in OnKeyDown.
    if (ch == '\r')
        return;
    if (ch == dialogs::vk::kBack) {
        m_bModified = 1;
        DeleteBack();
        return;
    }
    if (!Accepts(ch))
        return;
    m_bModified = 1;
    ReplaceSelection(std::string(1, static_cast<char>(ch)));
}

void CEditEx::OnKillFocus() {
    if (m_bModified) {
        NotifyChange();
        m_bModified = 0;
    }
    Invalidate();
}

void CEditEx::OnLButtonDown(dialogs::Point) {
    dialogs::Desktop::Instance().SetFocus(this);
    // The caret goes to the end wherever the click lands.
    const int n = static_cast<int>(GetWindowText().size());
    SetSel(n, n);
}

void CEditEx::ReplaceSelection(const std::string& text) {
    std::string value = GetWindowText();
    // Replacing 1..3 of "abcd" with "X" gives "aXd" and caret 2.
    value.replace(static_cast<size_t>(m_nSelStart), static_cast<size_t>(m_nSelEnd - m_nSelStart), text);
    const int caret = m_nSelStart + static_cast<int>(text.size());
    SetWindowText(value);
    SetSel(caret, caret);
    Invalidate();
}

void CEditEx::DeleteBack() {
    // Without a selection, widening it by one makes the replacement remove the character before
    // the caret; at offset 0 nothing is removed.
    if (m_nSelStart == m_nSelEnd && m_nSelStart > 0)
        --m_nSelStart;
    ReplaceSelection({});
}

void CEditEx::DeleteForward() {
    if (m_nSelStart == m_nSelEnd && m_nSelEnd < static_cast<int>(GetWindowText().size()))
        ++m_nSelEnd;
    ReplaceSelection({});
}

void CEditEx::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kWindow);
    list.FrameRect(client, editorcolors::kShadow);
    const int textTop = (client.Height() - static_cast<int>(editorcolors::kFontSize)) / 2;
    list.PushClip({2, 1, TextRight(), client.bottom - 1});
    const bool focused = dialogs::Desktop::Instance().GetFocus() == this;
    if (focused && m_nSelEnd > m_nSelStart)
        list.FillRect({3 + m_nSelStart * kCharWidth, textTop, 3 + m_nSelEnd * kCharWidth, textTop + 15}, editorcolors::kSelection);
    list.Text({3, textTop}, GetWindowText(), editorcolors::kText, editorcolors::kFontSize);
    if (focused && m_nSelEnd == m_nSelStart)
        list.Line({3 + m_nSelEnd * kCharWidth, textTop}, {3 + m_nSelEnd * kCharWidth, textTop + 15}, editorcolors::kText);
    list.PopClip();
}
