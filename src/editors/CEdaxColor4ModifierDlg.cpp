/*
 * Edits four key curves through two strips, two colour choosers and a slider. Selecting a colour
 * key sets the choosers from it; moving a chooser sends its colour back to the selected key, and
 * the slider does the same for alpha. Changes reported by the strips end in ReadBack. The curves
 * live in the strips, so SetValue and GetValue only move them in and out.
 */
#include "editors/CEdaxColor4ModifierDlg.h"

#include "editors/ColorHls.h"
#include "editors/modifierCtrl.h"

#include <algorithm>

namespace {
constexpr int kModifierHlsScale = 240;
constexpr float kModifierRgbScale = 255.0f;
} // namespace

bool CEdaxColor4ModifierDlg::OnInitDialog() {
    m_rgb.CreateWnd(this, {10, 10, 260, 35}, kRgbId);
    m_hueSat.CreateWnd(this, {10, 45, 230, 275}, kHueSatId);
    m_lum.CreateWnd(this, {240, 45, 300, 275}, kLumId);
    m_alpha.CreateWnd(this, {10, 305, 260, 330}, kAlphaId);
    m_slider.CreateWnd(this, {50, 335, 260, 360}, kSliderId);
    m_slider.SetRange(0, 100);
    return true;
}

void CEdaxColor4ModifierDlg::SetValue(const modifier4& value) {
    m_rgb.SetCurves(value.x, value.y, value.z);
    m_alpha.SetCurve(0, value.w);
    m_alpha.Invalidate();
}

void CEdaxColor4ModifierDlg::GetValue(modifier4& value) const {
    value.x = m_rgb.GetCurve(0);
    value.y = m_rgb.GetCurve(1);
    value.z = m_rgb.GetCurve(2);
    value.w = m_alpha.GetCurve(0);
}

void CEdaxColor4ModifierDlg::OnRgbKeySelected(int nKey) {
    if (nKey < 0 || nKey >= m_rgb.GetCurve(0).GetCount())
        return;
    // The index was checked against the first curve only, so a shorter second or third curve
    // counts as 0 here. Values are clamped before they become bytes: 0.5 gives 127 and 3.0 gives
    // 255.
    const auto channel = [&](int c) {
        const auto& curve = m_rgb.GetCurve(c);
        const float v = nKey < curve.GetCount() ? curve.m_keys[nKey].value : 0.0f;
        return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * kModifierRgbScale);
    };
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(dialogs::Rgb(channel(0), channel(1), channel(2)), h, l, s);
    m_lum.SetLum(static_cast<double>(l) / kModifierHlsScale);
    m_hueSat.SetHue(static_cast<double>(h) / kModifierHlsScale);
    m_hueSat.SetSat(static_cast<double>(s) / kModifierHlsScale);
    m_hueSat.Invalidate();
}

void CEdaxColor4ModifierDlg::OnAlphaKeySelected(int) {}

// The colour is computed from m_lum alone, so a move in the hue and saturation chooser must first
// be copied there. A negative selection means no key is selected, and the choosers then move
// without colouring anything.
void CEdaxColor4ModifierDlg::ColorFromChoosers(bool bHueSatMoved) {
    if (bHueSatMoved)
        m_lum.SetHueSat(m_hueSat.GetHue(), m_hueSat.GetSat());
    const dialogs::ColorRef rgb = ColorHLSToRGB(static_cast<int>(m_lum.GetHue() * kModifierHlsScale),
                                                static_cast<int>(m_lum.GetLum() * kModifierHlsScale),
                                                static_cast<int>(m_lum.GetSat() * kModifierHlsScale));
    if (m_rgb.GetSelected() >= 0)
        m_rgb.SetSelectedColor(dialogs::RedOf(rgb) / kModifierRgbScale, dialogs::GreenOf(rgb) / kModifierRgbScale,
                               dialogs::BlueOf(rgb) / kModifierRgbScale);
    m_lum.Invalidate();
    m_hueSat.Invalidate();
}

// Slider positions 0 to 100 are stretched towards the byte range and cut to whole numbers:
// position 50 gives 127.
intptr_t CEdaxColor4ModifierDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == modifierRGBCtrl::s_msgSelectionChanged)
        OnRgbKeySelected(static_cast<int>(lParam));
    else if (uMsg == modifierAlphaCtrl::s_msgSelectionChanged)
        OnAlphaKeySelected(static_cast<int>(lParam));
    else if (uMsg == dialogs::kWmNotify && (pSender == &m_hueSat || pSender == &m_lum))
        ColorFromChoosers(pSender == &m_hueSat);
    else if (uMsg == dialogs::kWmHScroll && pSender == &m_slider)
        m_alpha.SetSelectedAlpha(static_cast<int>(m_slider.GetPos() * 2.55f));
    else if (uMsg == modifierCtrl::s_msgDataChanged || uMsg == modifierRGBCtrl::s_msgDataChanged ||
             uMsg == modifierAlphaCtrl::s_msgDataChanged)
        ReadBack();
    return 0;
}
