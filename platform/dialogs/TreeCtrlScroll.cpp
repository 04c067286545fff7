// The tree's vertical scrolling: its scroll bar, the wheel and the rows in
// view.
#include "platform/dialogs/TreeCtrl.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace dialogs {

namespace {
constexpr int kWheelNotch = 120;
constexpr int kMinThumb = 8;
constexpr ColorRef kTrack = Rgb(236, 233, 216);
} // namespace

// Counts whole rows only, after taking off two pixels: a client height of 200 gives 198 / 18 = 11.
// The floor of 1 keeps the page step and thumb size meaningful in a window too low for a row.
int TreeCtrl::GetVisibleCount() const noexcept { return std::max(1, (GetClientRect().Height() - 2) / kRowHeight); }

int TreeCtrl::MaxTop() const { return std::max(0, RowCount() - GetVisibleCount()); }

void TreeCtrl::ScrollTo(int nTop) {
    // Callers pass unchecked positions, even negative ones, and rely on this clamp. MaxTop is
    // never below 0, so the range is valid.
    const int top = std::clamp(nTop, 0, MaxTop());
    if (top == m_nTop)
        return;
    m_nTop = top;
    Invalidate();
}

Rect TreeCtrl::ScrollBarRect() const {
    const Rect client = GetClientRect();
    // A client narrower than two bar widths gets no bar, though the wheel still scrolls its rows.
    if (RowCount() <= GetVisibleCount() || client.Width() < 2 * kScrollBarWidth)
        return {};
    return {client.right - 1 - kScrollBarWidth, 1, client.right - 1, client.bottom - 1};
}

Rect TreeCtrl::ThumbRect(const Rect& bar) const {
    const int rows = std::max(RowCount(), 1);
    const int trackTop = bar.top + kScrollBarWidth;
    const int track = std::max(bar.Height() - 2 * kScrollBarWidth, 0);
    // The outer min keeps the thumb inside a track shorter than kMinThumb. With a bar 198 high, 40
    // rows and 11 visible, the track is 166 and the thumb 166 * 11 / 40 = 45; at top row 10 of 29
    // the offset is 121 * 10 / 29 = 41.
    const int thumb = std::min(track, std::max(kMinThumb, track * GetVisibleCount() / rows));
    const int maxTop = MaxTop();
    const int offset = maxTop > 0 ? (track - thumb) * m_nTop / maxTop : 0;
    return {bar.left, trackTop + offset, bar.right, trackTop + offset + thumb};
}

void TreeCtrl::OnScrollBarDown(const Rect& bar, Point client) {
    // A page keeps one row of the old view: 11 visible rows move by 10.
    const int page = std::max(GetVisibleCount() - 1, 1);
    const Rect thumb = ThumbRect(bar);
    if (client.y < bar.top + kScrollBarWidth)
        ScrollTo(m_nTop - 1);
    else if (client.y >= bar.bottom - kScrollBarWidth)
        ScrollTo(m_nTop + 1);
    else if (client.y < thumb.top)
        ScrollTo(m_nTop - page);
    else if (client.y >= thumb.bottom)
        ScrollTo(m_nTop + page);
    else {
        m_bThumbDrag = true;
        m_nThumbGrip = client.y - thumb.top;
    }
}

void TreeCtrl::OnLButtonUp(Point /*client*/) { m_bThumbDrag = false; }

void TreeCtrl::OnMouseMove(Point client, unsigned flags) {
    if (!m_bThumbDrag)
        return;
    // The button may have come up where this window was not told, so a move without it ends the
    // drag.
    if ((flags & mk::kLButton) == 0) {
        m_bThumbDrag = false;
        return;
    }
    const Rect bar = ScrollBarRect();
    const Rect thumb = ThumbRect(bar);
    const int free = bar.Height() - 2 * kScrollBarWidth - thumb.Height();
    // Also catches a bar that vanished during the drag: its empty rectangle makes this negative,
    // and the division below needs a positive value.
    if (free <= 0)
        return;
    // Inverts ThumbRect: offset 41 with 121 free and 29 as the last top gives (1189 + 60) / 121 =
    // row 10.
    const int offset = client.y - m_nThumbGrip - (bar.top + kScrollBarWidth);
    // The nearest row for the thumb's place.
    ScrollTo((offset * MaxTop() + free / 2) / free);
}

bool TreeCtrl::OnMouseWheel(int nDelta) {
    const int notches = nDelta / kWheelNotch;
    ScrollTo(m_nTop - notches * kWheelRows);
    return true;
}

void TreeCtrl::PaintScrollBar(DrawList& list, const Rect& bar) const {
    list.FillRect(bar, kTrack);
    const Rect up{bar.left, bar.top, bar.right, bar.top + kScrollBarWidth};
    const Rect down{bar.left, bar.bottom - kScrollBarWidth, bar.right, bar.bottom};
    const Rect thumb = ThumbRect(bar);
    for (const Rect& r : {up, down, thumb}) {
        list.FillRect(r, Dialog::kFace);
        list.FrameRect(r, Dialog::kShadow);
    }
    const int cx = (bar.left + bar.right) / 2;
    list.FillTriangle({cx, up.top + 5}, {cx - 4, up.bottom - 6}, {cx + 4, up.bottom - 6}, Dialog::kBlack);
    list.FillTriangle({cx - 4, down.top + 6}, {cx + 4, down.top + 6}, {cx, down.bottom - 5}, Dialog::kBlack);
}

} // namespace dialogs
