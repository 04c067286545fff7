/*
 * Draws a vertical strip of lightness for one hue and saturation and turns mouse positions into a
 * lightness. The strip is kept in a back buffer that is redrawn when the size, hue or saturation
 * changes; the triangle is painted over it, so a new lightness needs no more than a repaint. A
 * button press, and the moves during the drag it starts, go through Pick, which stores the value
 * and notifies the parent, whereas the setters stay silent.
 */
#include "editors/CLumChooser.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr dialogs::ColorRef kTriangleColor = dialogs::Rgb(0, 0, 0);
constexpr int kMarkerWidth = 10;
constexpr int kMarkerHeight = 12;
} // namespace

void CLumChooser::SetHueSat(double fHue, double fSat) {
    if (fHue == m_color.m_h && fSat == m_color.m_s)
        return;
    m_color.m_h = fHue;
    m_color.m_s = fSat;
    DrawBar();
    Invalidate();
}

void CLumChooser::SetLum(double fLum) {
    if (fLum == m_color.m_l)
        return;
    m_color.m_l = fLum;
    Invalidate();
}

// Matches Pick at the triangle's tip, which lies kMarkerHeight / 2 below this edge. At height 112
// the span is 100, so lightness 0.75 gives 25 - 1 = 24 with the tip at 30, and Pick at 30 gives 1
// - 25 / 100 = 0.75 again.
int CLumChooser::MarkerY() const noexcept {
    return static_cast<int>(std::floor((m_nClientHeight - 12) * (1.0 - m_color.m_l))) - 1;
}

void CLumChooser::OnSize(int width, int height) {
    m_nClientWidth = width;
    m_nClientHeight = height;
    m_backBuffer.Resize(width, height);
    DrawBar();
    Invalidate();
}

void CLumChooser::DrawBar() {
    if (m_backBuffer.Empty())
        return;
    m_backBuffer.FillRect({0, 0, m_nClientWidth, m_nClientHeight}, editorcolors::kFace);
    const int span = m_nClientHeight - 12;
    CHls hls(m_color.m_h, 0.0, m_color.m_s);
    // A height of 12 or less runs no pass, so the division by span never meets zero.
    for (int y = 0; y <= m_nClientHeight - 13; ++y) {
        hls.m_l = 1.0 - static_cast<double>(y) / span;
        m_backBuffer.FillRect({1, y + 6, 1 + kBarWidth, y + 7}, hls.ToRGB());
    }
    m_backBuffer.MarkChanged();
}

void CLumChooser::OnPaint(dialogs::DrawList& list) {
    list.Picture(m_backBuffer, GetClientRect());
    const int x = kBarWidth + 2, y = MarkerY();
    list.FillTriangle({x, y + kMarkerHeight / 2}, {x + kMarkerWidth - 1, y}, {x + kMarkerWidth - 1, y + kMarkerHeight - 1},
                      kTriangleColor);
}

void CLumChooser::Pick(dialogs::Point client) {
    const int span = m_nClientHeight - 12;
    if (span <= 0)
        return;
    SetLum(std::clamp(1.0 - static_cast<double>(client.y - 5) / span, 0.0, 1.0));
    Invalidate();
    NotifyParent(dialogs::kWmNotify, 0);
}

void CLumChooser::OnLButtonDown(dialogs::Point) {
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    desktop.SetFocus(this);
    m_bDragging = 1;
    const dialogs::Point topLeft = ClientToScreen({kBarWidth + 2, 5});
    const dialogs::Point bottomRight = ClientToScreen({m_nClientWidth, m_nClientHeight - 6});
    const dialogs::Rect confine{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    desktop.ClipCursor(&confine);
    Pick(ScreenToClient(desktop.GetCursorPos()));
}

void CLumChooser::OnMouseMove(dialogs::Point client, unsigned) {
    if (m_bDragging)
        Pick(client);
}

void CLumChooser::StopDragging() {
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    dialogs::Desktop::Instance().ClipCursor(nullptr);
}

void CLumChooser::OnLButtonUp(dialogs::Point) { StopDragging(); }

// Losing the focus ends the drag too, or the cursor would stay confined without a button release.
void CLumChooser::OnKillFocus() { StopDragging(); }
