/*
 * Keeps two curve strips and their choosers in step. Selecting a key sends a message that loads
 * its colour or alpha into the choosers or the slider. Moving one of those takes the opposite path
 * and writes into the selected key. The strips hold the curve itself; SetModifier and GetModifier
 * copy it in and out, while the hue, lightness and saturation members follow the choosers.
 */
#include "editors/CPEColorDlg.h"

#include "editors/ColorHls.h"
#include "editors/ParticleEditorLayout.h"

#include <algorithm>

namespace {
// Hue, lightness and saturation of the whole-number conversion run 0..240.
constexpr double kPEHlsScale = 240.0;
} // namespace

bool CPEColorDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreatePage(pParent, kTemplateId, 186, 232))
        return false;
    AddGroup(7, 7, 172, 167, "RGB");
    AddGroup(7, 174, 172, 51, "Alpha");
    AddLabel(14, 207, "Node alpha:");
    m_rgb.CreateWnd(this, {20, 35, 260, 60}, kRgbId);
    m_rgb.ShowWindow(true);
    m_alpha.CreateWnd(this, {20, 305, 260, 330}, kAlphaId);
    m_alpha.ShowWindow(true);
    m_hueSat.CreateWnd(this, pelayout::DuRect(14, 39, 133, 130), kHueSatId);
    m_lum.CreateWnd(this, pelayout::DuRect(150, 39, 29, 130), kLumId);
    m_slider.CreateWnd(this, pelayout::DuRect(72, 204, 100, 15), kSliderId);
    m_slider.SetRange(0, 100);
    return true;
}

void CPEColorDlg::SetModifier(const ParticleColorModifier& curve)
{
    m_rgb.SetModifier(curve.rgb);
    m_alpha.SetModifier(curve.alpha);
}

void CPEColorDlg::GetModifier(ParticleColorModifier& curve) const
{
    curve.rgb = m_rgb.GetModifier();
    curve.alpha = m_alpha.GetModifier();
}

void CPEColorDlg::OnRgbKeySelected(int nKey)
{
    const RGBModifier& curve = m_rgb.GetModifier();
    // An index outside the curve, such as a negative one for no selection, leaves the choosers as
    // they were.
    if (nKey < 0 || nKey >= curve.GetCount())
        return;
    // Each channel goes through 0..1 and back, as the choosers hold colours.
    const auto channel = [](int32_t v) { return static_cast<int>(static_cast<float>(v) / 255.0f * 255.0f) & 0xFF; };
    const RGBModifier::Key& key = curve.m_keys[nKey];
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(dialogs::Rgb(channel(key.red), channel(key.green), channel(key.blue)), h, l, s);
    // The whole-number result becomes a fraction for the choosers: a hue of 120 is held as 0.5.
    m_fHue = h / kPEHlsScale;
    m_fLum = l / kPEHlsScale;
    m_fSat = s / kPEHlsScale;
    m_hueSat.SetHue(m_fHue);
    m_hueSat.SetSat(m_fSat);
    // The lightness bar keeps hue and saturation as well, and ApplyChoosers later reads the whole
    // colour from it.
    m_lum.SetHueSat(m_fHue, m_fSat);
    m_lum.SetLum(m_fLum);
    m_hueSat.Invalidate();
    m_lum.Invalidate();
    Invalidate();
}

void CPEColorDlg::OnAlphaKeySelected(int nKey)
{
    const AlphaModifier& curve = m_alpha.GetModifier();
    if (nKey < 0 || nKey >= curve.GetCount())
        return;
    // Truncated to a whole position: level 128 gives 50.19 and so 50.
    m_slider.SetPos(static_cast<int>(static_cast<float>(curve.m_keys[nKey].value) * 100.0f / 255.0f));
}

void CPEColorDlg::OnSliderMoved()
{
    const float fLevel = static_cast<float>(m_slider.GetPos()) * 2.55f;
    // Position 50 gives 127.5, cut to 127; the clamp holds the level within a byte.
    m_alpha.SetSelectedAlpha(std::clamp(static_cast<int32_t>(fLevel), 0, 255));
}

void CPEColorDlg::ApplyChoosers(bool bHueSatMoved)
{
    if (bHueSatMoved) {
        // The bar must receive the new hue and saturation before the colour is built below, since
        // all three parts are read from it. When the bar itself moved, it already has them.
        m_lum.SetHueSat(m_hueSat.GetHue(), m_hueSat.GetSat());
        m_fHue = m_lum.GetHue();
        m_fSat = m_lum.GetSat();
    }
    m_fLum = m_lum.GetLum();
    const dialogs::ColorRef rgb = ColorHLSToRGB(static_cast<int>(m_lum.GetHue() * kPEHlsScale),
                                                static_cast<int>(m_lum.GetLum() * kPEHlsScale),
                                                static_cast<int>(m_lum.GetSat() * kPEHlsScale));
    // With no key selected the choosers still move, but no key is recoloured.
    if (m_rgb.GetSelected() >= 0)
        m_rgb.SetSelectedColor(rgb);
    m_lum.Invalidate();
    m_hueSat.Invalidate();
}

// Selection messages carry the key's index in lParam. Data changes of the strips go on to the
// parent under this page's message, and the sender tells which chooser moved.
intptr_t CPEColorDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    if (uMsg == CPEModifierRGBCtrl::s_msgSelectionChanged)
        OnRgbKeySelected(static_cast<int>(lParam));
    else if (uMsg == CPEModifierAlphaCtrl::s_msgSelectionChanged)
        OnAlphaKeySelected(static_cast<int>(lParam));
    else if (uMsg == CPEModifierRGBCtrl::s_msgDataChanged || uMsg == CPEModifierAlphaCtrl::s_msgDataChanged)
        NotifyParent(s_msgDataChanged, 0);
    else if (uMsg == dialogs::kWmNotify && (pSender == &m_hueSat || pSender == &m_lum))
        ApplyChoosers(pSender == &m_hueSat);
    else if (uMsg == dialogs::kWmHScroll && pSender == &m_slider)
        OnSliderMoved();
    return 0;
}
