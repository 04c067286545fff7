#pragma once
// A push button or an automatic check box with its caption. A left press and
// release over it is a click: a check box flips its mark first; either tells
// its parent with kWmCommand and kBnClicked. Its user data holds whatever
// its owner keeps there (a bit mask, for instance).
#include "platform/dialogs/Wnd.h"

#include <cstdint>
#include <string>

namespace dialogs {

class Button : public Wnd {
public:
    enum class Style { Push, CheckBox };

    explicit Button(Style style = Style::Push) noexcept : m_style(style) {}
    bool Create(const std::string& caption, Style style, const Rect& rect, Wnd* pParent, int nId);

    Style GetStyle() const noexcept { return m_style; }
    bool GetCheck() const noexcept { return m_bChecked; }
    void SetCheck(bool bChecked) noexcept;
    bool IsPressed() const noexcept { return m_bPressed; }
    intptr_t GetUserData() const noexcept { return m_userData; }
    void SetUserData(intptr_t data) noexcept { m_userData = data; }
    // What a click does, as if a person clicked.
    void Click();

    void OnLButtonDown(Point client) override;
    void OnLButtonUp(Point client) override;
    void OnKeyDown(int vk) override;
    void OnPaint(DrawList& list) override;
    bool TakesFocus() const override { return true; }

private:
    Style m_style;
    bool m_bChecked = false;
    bool m_bPressed = false;
    intptr_t m_userData = 0;
};

} // namespace dialogs
