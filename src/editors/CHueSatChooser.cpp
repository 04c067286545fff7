/*
 * Draws a hue and saturation field into an image and lets the mouse pick from it. OnSize derives
 * the field's size and redraws the image; painting shows that image and adds the ring, so a colour
 * change needs just Invalidate. Pressing starts a drag and clips the cursor, moves pick again, and
 * release or focus loss ends both. Pick stores the colour before it notifies the parent, which can
 * then read it with GetHue and GetSat.
 */
#include "editors/CHueSatChooser.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace {
constexpr dialogs::ColorRef kRingColor = dialogs::Rgb(255, 255, 255);
} // namespace

void CHueSatChooser::SetHue(double fHue) {
    m_color.m_h = fHue;
    Invalidate();
}

void CHueSatChooser::SetSat(double fSat) {
    m_color.m_s = fSat;
    Invalidate();
}

void CHueSatChooser::FillField(uint32_t* pixels, int stride, int fieldWidth, int fieldHeight, int y0, int y1) {
    CHls hls(0.0, 0.5, 1.0);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        // Saturation uses the row's number in the whole field, not its distance from y0, so
        // separately filled bands join: row 25 of 100 gives 0.75.
        hls.m_s = 1.0 - static_cast<double>(y) / fieldHeight;
        for (int x = 0; x < fieldWidth; ++x) {
            hls.m_h = static_cast<double>(x) / fieldWidth;
            row[x] = dialogs::PixelOf(hls.ToRGB());
        }
    }
}

void CHueSatChooser::OnSize(int width, int height) {
    // The frame and margin take one pixel left and right and six above and below: 202 by 112
    // leaves 200 by 100.
    m_nFieldWidth = std::max(width - 2, 0);
    m_nFieldHeight = std::max(height - 12, 0);
    m_backBuffer.Resize(width, height);
    DrawField();
    Invalidate();
}

void CHueSatChooser::DrawField() {
    const int width = m_backBuffer.Width(), height = m_backBuffer.Height();
    if (m_backBuffer.Empty())
        return;
    m_backBuffer.FillRect({0, 0, width, height}, editorcolors::kFace);
    // A sunken edge around (0, 5) .. (width, height - 5).
    const int top = 5, bottom = height - 5;
    m_backBuffer.FillRect({0, top, width, top + 1}, editorcolors::kShadow);
    m_backBuffer.FillRect({0, top, 1, bottom}, editorcolors::kShadow);
    m_backBuffer.FillRect({0, bottom - 1, width, bottom}, editorcolors::kHighlight);
    m_backBuffer.FillRect({width - 1, top, width, bottom}, editorcolors::kHighlight);
    if (bottom - top > 2 && width > 2) {
        m_backBuffer.FillRect({1, top + 1, width - 1, top + 2}, editorcolors::kDarkShadow);
        m_backBuffer.FillRect({1, top + 1, 2, bottom - 1}, editorcolors::kDarkShadow);
    }
    // The field itself stays whole inside its frame.
    if (m_nFieldWidth > 0 && m_nFieldHeight > 0)
        FillField(m_backBuffer.Row(kFieldY) + kFieldX, width, m_nFieldWidth, m_nFieldHeight, 0, m_nFieldHeight);
    m_backBuffer.MarkChanged();
}

void CHueSatChooser::OnPaint(dialogs::DrawList& list) {
    list.Picture(m_backBuffer, GetClientRect());
    // Hue 0.5 in a field 200 wide puts the centre at x 101; the clip keeps the ring off the frame
    // at the edges.
    const int cx = kFieldX + static_cast<int>(m_color.m_h * m_nFieldWidth);
    const int cy = kFieldY + static_cast<int>((1.0 - m_color.m_s) * m_nFieldHeight);
    list.PushClip({kFieldX, kFieldY, kFieldX + m_nFieldWidth, kFieldY + m_nFieldHeight});
    list.Circle({cx - 2, cy - 2, cx + 3, cy + 3}, kRingColor);
    list.PopClip();
}

void CHueSatChooser::Pick(dialogs::Point client, int spanX, int spanY) {
    // The spans are divisors, so a field without extent is refused here.
    if (spanX <= 0 || spanY <= 0)
        return;
    // The confinement bounds the cursor; the clamp keeps a stray point in range too.
    m_color.m_h = std::clamp(static_cast<double>(client.x - kFieldX) / spanX, 0.0, 1.0);
    m_color.m_s = std::clamp(1.0 - static_cast<double>(client.y - kFieldY) / spanY, 0.0, 1.0);
    NotifyParent(dialogs::kWmNotify, 0);
    Invalidate();
}

void CHueSatChooser::OnLButtonDown(dialogs::Point) {
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    m_bDragging = 1;
    desktop.SetFocus(this);
    const dialogs::Rect client = GetClientRect();
    // These corners enclose the field itself, from (kFieldX, kFieldY) to one past its last pixel,
    // and must change with those constants.
    const dialogs::Point topLeft = ClientToScreen({1, 6});
    const dialogs::Point bottomRight = ClientToScreen({client.right - 1, client.bottom - 6});
    const dialogs::Rect confine{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    desktop.ClipCursor(&confine);
    Pick(ScreenToClient(desktop.GetCursorPos()), m_nFieldWidth, m_nFieldHeight);
}

void CHueSatChooser::OnMouseMove(dialogs::Point client, unsigned) {
    // One less than the size lets a drag reach the ends: in a field 100 wide, offset 99 gives hue
    // 1, where a press gives 0.99.
    if (m_bDragging)
        Pick(client, m_nFieldWidth - 1, m_nFieldHeight - 1);
}

void CHueSatChooser::StopDragging() {
    // Without a drag, a focus loss leaves the cursor's clip alone.
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    dialogs::Desktop::Instance().ClipCursor(nullptr);
}

void CHueSatChooser::OnLButtonUp(dialogs::Point) { StopDragging(); }

void CHueSatChooser::OnKillFocus() { StopDragging(); }
