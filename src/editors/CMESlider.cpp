/*
 * Turns mouse positions into a clamped value and paints the thumb from that value. Pressing or
 * dragging goes through PosAt and MoveTo, which notifies the parent, while SetPos changes the
 * value without telling it.
 */
#include "editors/CMESlider.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace {
constexpr int kThumbWidth = 6;
} // namespace

void CMESlider::SetRange(int nMin, int nMax) noexcept
{
    m_nMin = nMin;
    // An inverted range collapses to nMin, since std::clamp needs a low bound that is not above
    // the high one.
    m_nMax = std::max(nMin, nMax);
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
}

void CMESlider::SetPos(int nPos) noexcept
{
    m_nPos = std::clamp(nPos, m_nMin, m_nMax);
    Invalidate();
}

void CMESlider::MoveTo(int nPos)
{
    SetPos(nPos);
    NotifyParent(s_msgHScroll, m_nPos);
}

int CMESlider::PosAt(int x) const noexcept
{
    const int nTrack = std::max(1, GetClientRect().right - kThumbWidth);
    const int nOffset = std::clamp(x - kThumbWidth / 2, 0, nTrack);
    // Adding half the track rounds to the nearest position: with range 0 to 100 and a 200 pixel
    // track, x = 53 gives offset 50 and (5000 + 100) / 200 = 25.
    return m_nMin + static_cast<int>((static_cast<long long>(nOffset) * (m_nMax - m_nMin) + nTrack / 2) / nTrack);
}

void CMESlider::OnPaint(dialogs::DrawList& list)
{
    const dialogs::Rect client = GetClientRect();
    const int yMid = client.bottom / 2;
    list.FillRect({0, yMid - 1, client.right, yMid + 1}, editorcolors::kShadow);
    const int nTrack = std::max(1, client.right - kThumbWidth);
    // At least 1, so a range of a single position does not divide by zero.
    const int nRange = std::max(1, m_nMax - m_nMin);
    const int x = static_cast<int>(static_cast<long long>(m_nPos - m_nMin) * nTrack / nRange);
    list.FillRect({x, 0, x + kThumbWidth, client.bottom}, editorcolors::kFace);
    list.FrameRect({x, 0, x + kThumbWidth, client.bottom}, editorcolors::kDarkShadow);
}

void CMESlider::OnLButtonDown(dialogs::Point client)
{
    m_bDragging = true;
    MoveTo(PosAt(client.x));
}

void CMESlider::OnLButtonUp(dialogs::Point client)
{
    (void)client;
    m_bDragging = false;
}

void CMESlider::OnMouseMove(dialogs::Point client, unsigned flags)
{
    (void)flags;
    if (m_bDragging)
        MoveTo(PosAt(client.x));
}
