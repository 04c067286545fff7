#pragma once
// A push button of the mesh editor's dialogs: its caption in a raised frame;
// a left click released over it tells the parent with its identifier.
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

class CMEButton : public dialogs::Wnd {
public:
    static inline const unsigned s_msgClicked = dialogs::RegisterWindowMessage("BN_CLICKED");

    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    // As a click does.
    void Click() { NotifyParent(s_msgClicked, GetDlgCtrlID()); }

private:
    bool m_bPressed = false;
};
