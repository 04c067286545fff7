/*
 * Places, shows and tears down a pop-up window around one value dialog, and stretches its first
 * child over the client area on resizing.
 */
#include "editors/CEdaxPopupDlg.h"

#include "platform/dialogs/Desktop.h"

namespace {
// Each new pop-up a little below and right of the one before.
dialogs::Point NextPlace() noexcept {
    static int s_nOpened = 0;
    // Offsets run from 0 in steps of 24 to 168, then the ninth window starts again at (60, 60).
    const int step = 24 * (s_nOpened++ % 8);
    return {60 + step, 60 + step};
}
} // namespace

CEdaxPopupDlg::~CEdaxPopupDlg() {
    dialogs::Desktop::Instance().RemoveTopLevel(*this);
    // The value dialog's window goes before its object is freed, and both before the host window.
    if (m_pDialog)
        m_pDialog->DestroyWindow();
    m_pDialog.reset();
    DestroyWindow();
}

bool CEdaxPopupDlg::Create() { return dialogs::Dialog::Create(nullptr, NextPlace()); }

void CEdaxPopupDlg::Show() {
    dialogs::TopLevelStyle style;
    style.title = GetWindowText();
    style.resizable = true;
    style.closable = true;
    style.minSize = {kMinWidth, kMinHeight};
    dialogs::Desktop::Instance().ShowTopLevel(*this, style);
}

void CEdaxPopupDlg::OnSize(int width, int height) {
    Invalidate();
    if (!Children().empty())
        Children().front()->MoveWindow({0, 0, width, height});
}
