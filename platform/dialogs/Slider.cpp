/*
 * Turns a left press or drag into a whole-number position within a range and paints the thumb that
 * shows it. Presses and moves both go through Track, which converts the x, stores the position and
 * then tells the parent; SetPos itself does not notify it.
 */
#include "platform/dialogs/Slider.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace dialogs {
namespace {
constexpr int kSliderThumbHalf = 4;
} // namespace

void Slider::SetRange(int nMin, int nMax) noexcept {
    m_nMin = std::min(nMin, nMax);
    m_nMax = std::max(nMin, nMax);
    SetPos(m_nPos);
}

void Slider::SetPos(int nPos) noexcept {
    m_nPos = std::clamp(nPos, m_nMin, m_nMax);
    Invalidate();
}

int Slider::PosAt(int x) const noexcept {
    // At least 1, because the result is divided by it.
    const int span = std::max(GetClientRect().Width() - 2 * kSliderThumbHalf, 1);
    const int offset = std::clamp(x - kSliderThumbHalf, 0, span);
    // Adding half the span rounds to the nearest position: with a span of 200 and a range of 0 to
    // 100, x 105 gives offset 101 and (10100 + 100) / 200 = 51.
    return m_nMin + (offset * (m_nMax - m_nMin) + span / 2) / span;
}

void Slider::Track(Point client) {
    SetPos(PosAt(client.x));
    NotifyParent(kWmHScroll, m_nPos);
}

void Slider::OnLButtonDown(Point client) {
    m_bDragging = true;
    Track(client);
}

void Slider::OnLButtonUp(Point) { m_bDragging = false; }

void Slider::OnMouseMove(Point client, unsigned) {
    if (m_bDragging)
        Track(client);
}

void Slider::OnPaint(DrawList& list) {
    const Rect client = GetClientRect();
    const int mid = client.Height() / 2;
    list.Line({kSliderThumbHalf, mid}, {client.right - kSliderThumbHalf, mid}, Rgb(128, 128, 128));
    const int span = std::max(client.Width() - 2 * kSliderThumbHalf, 1);
    const int x = kSliderThumbHalf + (m_nMax > m_nMin ? (m_nPos - m_nMin) * span / (m_nMax - m_nMin) : 0);
    list.FillRect({x - kSliderThumbHalf, 2, x + kSliderThumbHalf, client.bottom - 2}, Rgb(212, 208, 200));
    list.FrameRect({x - kSliderThumbHalf, 2, x + kSliderThumbHalf, client.bottom - 2}, Rgb(64, 64, 64));
}

} // namespace dialogs
