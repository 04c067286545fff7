/*
 * Keeps a number as text in an edit box, with a spin button as its child that reads and writes
 * through GetValue and SetValue.
 */
#include "editors/CSpinEditEx.h"

#include <cstdio>
#include <cstdlib>

void CSpinEditEx::NotifyChange() { NotifyParent(s_uMsgValueChanged, 0); }

bool CSpinEditEx::Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
    SetWindowText({});
    return CreateWnd(pParent, rect, nId);
}

// Text that does not begin with a number, such as an empty box or a lone "-", reads as 0.
float CSpinEditEx::GetValue() const { return static_cast<float>(std::atof(GetWindowText().c_str())); }

void CSpinEditEx::SetValue(float fValue) {
    char text[64];
    // With three decimals, 0.12345 becomes "0.123", and that is what the next GetValue returns.
    std::snprintf(text, sizeof text, "%.*f", m_nPrecision, static_cast<double>(fValue));
    SetText(text);
}

void CSpinEditEx::OnCreate() {
    const dialogs::Rect client = GetClientRect();
    m_spin.CreateWnd(this, {client.right - kSpinWidth, client.top, client.right, client.bottom}, kSpinId);
    m_spin.ShowWindow(true);
    SetValue(0.0f);
}

void CSpinEditEx::OnSize(int width, int height) {
    if (m_spin.IsCreated())
        m_spin.MoveWindow({width - kSpinWidth, 0, width, height});
}

void CSpinEditEx::OnDestroy() { m_spin.DestroyWindow(); }

bool CSpinEditEx::Accepts(unsigned ch) const {
    // Codes below 32 pass so that control characters are not filtered out.
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'E' || ch == 'e' || ch < 32;
}
