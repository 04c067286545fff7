/*
 * Turns mouse presses and drags into scroll messages and draws the thumb in proportion to range
 * and page. The bar does not move its own position: the parent acts on the message and calls
 * SetScrollInfo, which stores the new position and repaints.
 */
#include "editors/CPEScrollBar.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

void CPEScrollBar::SetScrollInfo(int32_t nRange, int32_t nPage, int32_t nPos) noexcept
{
    m_nRange = std::max(nRange, 0);
    // A page of at least 1 keeps the sum of range and page above zero for Thumb.
    m_nPage = std::max(nPage, 1);
    m_nPos = std::clamp(nPos, 0, m_nRange);
    Invalidate();
}

dialogs::Rect CPEScrollBar::Thumb() const noexcept
{
    const dialogs::Rect client = GetClientRect();
    const int track = std::max(client.Height() - 2 * kWidth, 1);
    // With a track of 200, range 300, page 100 and position 150, the thumb is 200 * 100 / 400 = 50
    // high and starts at 14 + 150 * 150 / 300 = 89.
    const int total = m_nRange + m_nPage;
    const int height = std::clamp(track * m_nPage / std::max(total, 1), 8, track);
    const int top = kWidth + (m_nRange > 0 ? (track - height) * m_nPos / m_nRange : 0);
    return {0, top, client.right, top + height};
}

// The inverse of Thumb, taking y as the thumb's middle: in that example y = 114 gives (114 - 14 -
// 25) * 300 / 150 = 150.
int32_t CPEScrollBar::PosAt(int y) const noexcept
{
    const dialogs::Rect thumb = Thumb();
    const int span = std::max(GetClientRect().Height() - 2 * kWidth - thumb.Height(), 1);
    return std::clamp((y - kWidth - thumb.Height() / 2) * m_nRange / span, 0, m_nRange);
}

// Position 150 with kThumbTrack becomes 150 * 65536 + 5, which ThumbOf and CodeOf take apart
// again.
void CPEScrollBar::Send(int nCode, int32_t nThumb)
{
    NotifyParent(kWmVScroll, static_cast<intptr_t>(nCode) | (static_cast<intptr_t>(nThumb) << 16));
}

void CPEScrollBar::OnLButtonDown(dialogs::Point client)
{
    const dialogs::Rect thumb = Thumb();
    if (client.y < kWidth)
        Send(kLineUp);
    else if (client.y >= GetClientRect().bottom - kWidth)
        Send(kLineDown);
    else if (client.y < thumb.top)
        Send(kPageUp);
    else if (client.y >= thumb.bottom)
        Send(kPageDown);
    else
        m_bDragging = true;
}

void CPEScrollBar::OnLButtonUp(dialogs::Point) { m_bDragging = false; }

void CPEScrollBar::OnMouseMove(dialogs::Point client, unsigned flags)
{
    // Ends a drag whose button release never reached the bar.
    if (!(flags & dialogs::mk::kLButton))
        m_bDragging = false;
    if (m_bDragging)
        Send(kThumbTrack, PosAt(client.y));
}

void CPEScrollBar::OnPaint(dialogs::DrawList& list)
{
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kHighlight);
    list.FillRect({0, 0, client.right, kWidth}, editorcolors::kFace);
    list.FillRect({0, client.bottom - kWidth, client.right, client.bottom}, editorcolors::kFace);
    const int mid = client.right / 2;
    list.FillTriangle({mid, 4}, {3, kWidth - 4}, {client.right - 3, kWidth - 4}, editorcolors::kText);
    list.FillTriangle({3, client.bottom - kWidth + 4}, {client.right - 3, client.bottom - kWidth + 4},
                      {mid, client.bottom - 4}, editorcolors::kText);
    if (m_nRange > 0) {
        list.FillRect(Thumb(), editorcolors::kFace);
        list.FrameRect(Thumb(), editorcolors::kShadow);
    }
    list.FrameRect(client, editorcolors::kShadow);
}
