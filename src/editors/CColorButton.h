#pragma once
// A button painted in its colour; releasing the left button on it opens the
// colour dialog, and a colour chosen there becomes the button's and goes to
// the parent with the button's named message.
#include "platform/dialogs/Geometry.h"
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <memory>

class CColorButton : public dialogs::Wnd {
public:
    static inline const unsigned m_uMsgDataChanged = dialogs::RegisterWindowMessage("CColorButton::m_uMsgDataChanged");

    dialogs::ColorRef GetColor() const noexcept { return m_color; }
    void SetColor(dialogs::ColorRef color);

    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonUp(dialogs::Point client) override;

private:
    dialogs::ColorRef m_color = 0;
    // The dialog answers later; a button gone by then hears nothing.
    std::shared_ptr<CColorButton*> m_self = std::make_shared<CColorButton*>(this);
};
