/*
 * Replaces the selection with CR LF on Enter and passes other keys on, while both Enter and typed
 * characters are held to the limit.
 */
#include "editors/CScriptTextBox.h"

#include <string>

void CScriptTextBox::OnKeyDown(int vk) {
    if (vk != dialogs::vk::kReturn) {
        CEditEx::OnKeyDown(vk);
        return;
    }
    std::string text = GetWindowText();
    const size_t start = static_cast<size_t>(SelectionStart());
    const size_t end = static_cast<size_t>(SelectionEnd());
    // With a limit of 10, nine characters refuse Enter (11), but accept it when one is selected
    // (10).
    if (start > end || end > text.size() || text.size() - (end - start) + 2 > m_nLimit)
        return;
    text.replace(start, end - start, "\r\n");
    SetText(text);
    SetSel(static_cast<int>(start + 2), static_cast<int>(start + 2));
    m_bModified = 1;
}

bool CScriptTextBox::Accepts(unsigned ch) const {
    const int selected = SelectionEnd() - SelectionStart();
    return CEditEx::Accepts(ch) && GetWindowText().size() - static_cast<size_t>(selected > 0 ? selected : 0) < m_nLimit;
}
