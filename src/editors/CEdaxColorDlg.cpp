/*
 * Shows one colour as RGB, as HLS and in two choosers, and keeps these views in step. A change in
 * an edit comes through OnEditChanged and a chooser move through FromChoosers; each recomputes the
 * other views and then calls ReadBack. R, G and B stay within 0 to 1, while X carries any
 * brightness above that, and ScaledColor multiplies it back in. The alpha edit is created only
 * when m_bAlpha is set.
 */
#include "editors/CEdaxColorDlg.h"

#include "editors/ColorHls.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kColorHlsScale = 240;
constexpr int kColorRgbScale = 255;
// Places in dialog units: R, G, B, X, A down the left, H, S, L on the right.
struct ColorEditPlace {
    int x, y;
    const char* label;
};
constexpr ColorEditPlace kColorEditPlaces[CEdaxColorDlg::kEditCount] = {
    {120, 138, "H:"}, {120, 156, "S:"}, {120, 174, "L:"}, {24, 138, "R:"},
    {24, 156, "G:"},  {24, 174, "B:"},  {24, 192, "X:"},  {24, 210, "A:"},
};
} // namespace

void CEdaxColorDlg::OnCreate() {
    m_hueSat.CreateWnd(this, dialogs::DluRect(7, 7, 157, 122), kHueSatId);
    m_lum.CreateWnd(this, dialogs::DluRect(170, 7, 23, 122), kLumId);
    const int count = m_bAlpha ? kEditCount : kA;
    for (int i = 0; i < count; ++i)
        m_edits[static_cast<size_t>(i)].Create(dialogs::DluRect(kColorEditPlaces[i].x, kColorEditPlaces[i].y, 60, 14), this,
                                               kFirstEditId + i);
}

bool CEdaxColorDlg::OnInitDialog() {
    // Without alpha the last edit has no window, so it is skipped.
    for (CSpinEditEx& edit : m_edits)
        if (edit.IsCreated())
            edit.SetFineStep();
    // ScaledColor multiplies by X, so an X of 0 would turn every colour black.
    GetEdit(kX).SetValue(1.0f);
    return true;
}

void CEdaxColorDlg::OnPaint(dialogs::DrawList& list) {
    CEdaxDialog::OnPaint(list);
    const int count = m_bAlpha ? kEditCount : kA;
    for (int i = 0; i < count; ++i)
        list.Text({dialogs::DluToPixelsX(kColorEditPlaces[i].x - 14), dialogs::DluToPixelsY(kColorEditPlaces[i].y + 2)}, kColorEditPlaces[i].label,
                  dialogs::Rgb(0, 0, 0), kFontSize);
}

// Negative parts become 0, and a largest part above 1 is moved into X. For (2, 1, 0.5) the edits
// show X 2 and RGB 1, 0.5, 0.25, from which ScaledColor gives the input again. A largest part of 1
// or less leaves X at 1.
void CEdaxColorDlg::ShowColor(float r, float g, float b, float a) {
    r = std::max(r, 0.0f);
    g = std::max(g, 0.0f);
    b = std::max(b, 0.0f);
    const float m = std::max({r, g, b});
    float scale = 1.0f;
    if (m > 1.0f && !(std::fabs(m - 1.0f) < 0.000001f)) {
        scale = m;
        r /= m;
        g /= m;
        b /= m;
    }
    GetEdit(kX).SetValue(scale);
    GetEdit(kR).SetValue(r);
    GetEdit(kG).SetValue(g);
    GetEdit(kB).SetValue(b);
    if (m_bAlpha)
        GetEdit(kA).SetValue(a);
    ++m_nShowing;
    // One call for red is enough, as it recomputes HLS from all three parts; R, G and B must
    // already be set.
    OnEditChanged(kR);
    --m_nShowing;
}

float3 CEdaxColorDlg::ScaledColor() const {
    const float x = Value(kX);
    return {Value(kR) * x, Value(kG) * x, Value(kB) * x};
}

void CEdaxColorDlg::ShowHls(double h, double l, double s) {
    GetEdit(kH).SetValue(static_cast<float>(h));
    GetEdit(kL).SetValue(static_cast<float>(l));
    GetEdit(kS).SetValue(static_cast<float>(s));
    m_lum.SetLum(l);
    m_hueSat.SetHue(h);
    m_hueSat.SetSat(s);
    m_hueSat.Invalidate();
}

// Reads H, L and S from the edits, so these must be filled first. An L of 0.5 is passed on as 120,
// and the result comes back in steps of 1/255.
void CEdaxColorDlg::ShowRgbFromHls() {
    const auto scaled = [this](Edit e) { return static_cast<int>(Value(e) * kColorHlsScale); };
    const dialogs::ColorRef rgb = ColorHLSToRGB(scaled(kH), scaled(kL), scaled(kS));
    GetEdit(kR).SetValue(static_cast<float>(dialogs::RedOf(rgb)) / kColorRgbScale);
    GetEdit(kG).SetValue(static_cast<float>(dialogs::GreenOf(rgb)) / kColorRgbScale);
    GetEdit(kB).SetValue(static_cast<float>(dialogs::BlueOf(rgb)) / kColorRgbScale);
}

void CEdaxColorDlg::OnEditChanged(Edit e) {
    // H, S, L, R, G and B are limited to 0 to 1; X and A come after kB and keep what was entered.
    if (e <= kB) {
        CSpinEditEx& edit = GetEdit(e);
        const float value = edit.GetValue();
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        if (clamped != value)
            edit.SetValue(clamped);
    }
    if (e == kR || e == kG || e == kB) {
        const auto byte = [this](Edit c) { return std::clamp(static_cast<int>(Value(c) * kColorRgbScale), 0, kColorRgbScale); };
        int h = 0, l = 0, s = 0;
        ColorRGBToHLS(dialogs::Rgb(byte(kR), byte(kG), byte(kB)), h, l, s);
        ShowHls(static_cast<double>(h) / kColorHlsScale, static_cast<double>(l) / kColorHlsScale,
                static_cast<double>(s) / kColorHlsScale);
    } else if (e == kH || e == kS || e == kL) {
        ShowRgbFromHls();
        m_lum.SetLum(Value(kL));
        m_hueSat.SetHue(Value(kH));
        m_hueSat.SetSat(Value(kS));
        m_hueSat.Invalidate();
    }
    // Within one ShowColor the count is 1 and ReadBack still runs. If that led into a second
    // ShowColor, the count would be 2 and ReadBack would be left out, which ends the circle.
    if (m_nShowing <= 1)
        ReadBack();
}

// m_lum supplies all three values, so it first takes over hue and saturation when the other
// chooser moved.
void CEdaxColorDlg::FromChoosers(bool bHueSatMoved) {
    if (bHueSatMoved)
        m_lum.SetHueSat(m_hueSat.GetHue(), m_hueSat.GetSat());
    GetEdit(kH).SetValue(static_cast<float>(m_lum.GetHue()));
    GetEdit(kL).SetValue(static_cast<float>(m_lum.GetLum()));
    GetEdit(kS).SetValue(static_cast<float>(m_lum.GetSat()));
    ShowRgbFromHls();
    ReadBack();
}

intptr_t CEdaxColorDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == dialogs::kWmNotify) {
        if (pSender == &m_hueSat)
            FromChoosers(true);
        else if (pSender == &m_lum)
            FromChoosers(false);
        return 0;
    }
    if (uMsg != CSpinEditEx::s_uMsgValueChanged)
        return 0;
    for (int i = 0; i < kEditCount; ++i)
        if (pSender == &m_edits[static_cast<size_t>(i)])
            OnEditChanged(static_cast<Edit>(i));
    return 0;
}
