#pragma once
// A one-line edit box that commits its text on Enter, and on leaving the box
// after any key, and tells its parent with its named message. Its text is
// the only copy of what it edits; the parent reads it back when told.
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <string>

class CEditEx : public dialogs::Wnd {
public:
    static inline const unsigned s_msgEnter = dialogs::RegisterWindowMessage("CEditEx::s_msgEnter");

    virtual void NotifyChange();

    bool IsModified() const noexcept { return m_bModified != 0; }
    // The selection as character offsets (start, end), end exclusive.
    int SelectionStart() const noexcept { return m_nSelStart; }
    int SelectionEnd() const noexcept { return m_nSelEnd; }
    void SetSel(int nStart, int nEnd) noexcept;
    // Replaces the text and puts the caret at its end.
    void SetText(const std::string& text);

    void OnKeyDown(int vk) override;
    void OnChar(unsigned ch) override;
    void OnKillFocus() override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnPaint(dialogs::DrawList& list) override;
    bool TakesFocus() const override { return true; }

protected:
    // Whether a typed character (not the carriage return) enters the box.
    virtual bool Accepts(unsigned ch) const;
    // The width left for the text (a spin edit keeps its button's strip).
    virtual int TextRight() const { return GetClientRect().right - 2; }

    int32_t m_bModified = 0;

private:
    void ReplaceSelection(const std::string& text);
    void DeleteBack();
    void DeleteForward();

    int m_nSelStart = 0;
    int m_nSelEnd = 0;
};
