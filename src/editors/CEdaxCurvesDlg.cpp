/*
 * Lays out the curve controls as horizontal bands and hands a change in one of them back to the
 * record. OnInitDialog and OnSize both take their rectangles from BandRect, which relies on
 * BandHeight, so creation and resizing give the same layout.
 */
#include "editors/CEdaxCurvesDlg.h"

namespace {
constexpr int kCurveMinBand = 60;
constexpr int kCurveMinSide = 50;
} // namespace

// Two curves use thirds as three do: at a height of 300 they fill 0..200 and the last 100 pixels
// stay empty.
int CEdaxCurvesDlg::BandHeight(int clientHeight) const noexcept {
    switch (m_nCurves) {
    case 1: return clientHeight;
    case 2:
    case 3: return clientHeight / 3;
    default: return clientHeight / 4;
    }
}

dialogs::Rect CEdaxCurvesDlg::BandRect(int i, int width, int height) const noexcept {
    const int band = BandHeight(height);
    return dialogs::Rect{0, i * band, width, (i + 1) * band}.Deflate(kMargin);
}

bool CEdaxCurvesDlg::OnInitDialog() {
    const dialogs::Rect client = GetClientRect();
    for (int i = 0; i < m_nCurves; ++i)
        m_curves[static_cast<size_t>(i)].CreateWnd(this, BandRect(i, client.right, client.bottom), kFirstCurveId + i);
    return true;
}

void CEdaxCurvesDlg::OnSize(int width, int height) {
    // A single curve has both sides tested, several only their band: with four curves a height of
    // 244 gives 61 and moves them, while 240 gives 60 and leaves them where they were.
    const bool bFits = m_nCurves == 1 ? (width > kCurveMinSide && height > kCurveMinSide) : BandHeight(height) > kCurveMinBand;
    // A size that arrives before OnInitDialog has created the controls is ignored.
    if (!bFits || height <= kCurveMinSide || !m_curves[0].IsCreated())
        return;
    for (int i = 0; i < m_nCurves; ++i)
        m_curves[static_cast<size_t>(i)].MoveWindow(BandRect(i, width, height));
    Invalidate();
}

void CEdaxCurvesDlg::SetCurve(int i, const typedModifier<float>& curve) {
    m_curves[static_cast<size_t>(i)].SetModifier(curve);
}

intptr_t CEdaxCurvesDlg::OnMessage(unsigned uMsg, dialogs::Wnd*, intptr_t) {
    if (uMsg == modifierCtrl::s_msgDataChanged)
        ReadBack();
    return 0;
}
