#pragma once
// The particle editor panel's vertical scroll bar: arrows at both ends step
// one unit, a press on the track above or below the thumb steps one page,
// dragging the thumb tracks it. It tells its parent (kWmVScroll, the code,
// and for the thumb its position).
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CPEScrollBar : public dialogs::Wnd {
public:
    static constexpr unsigned kWmVScroll = 0x0115;
    static constexpr int kWidth = 14;
    enum Code : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbTrack = 5 };

    void SetScrollInfo(int32_t nRange, int32_t nPage, int32_t nPos) noexcept;
    int32_t GetScrollPos() const noexcept { return m_nPos; }
    // The code carries the thumb position for kThumbTrack in its upper half.
    static int CodeOf(intptr_t lParam) noexcept { return static_cast<int>(lParam & 0xFFFF); }
    static int32_t ThumbOf(intptr_t lParam) noexcept { return static_cast<int32_t>(lParam >> 16); }

    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    dialogs::Rect Thumb() const noexcept;
    int32_t PosAt(int y) const noexcept;
    void Send(int nCode, int32_t nThumb = 0);

    int32_t m_nRange = 0;
    int32_t m_nPage = 1;
    int32_t m_nPos = 0;
    bool m_bDragging = false;
};
