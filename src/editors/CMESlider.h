#pragma once
// A horizontal slider without ticks: a position within a range, moved by
// clicking or dragging along its track; each move tells the parent.
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

class CMESlider : public dialogs::Wnd {
public:
    static inline const unsigned s_msgHScroll = dialogs::RegisterWindowMessage("WM_HSCROLL");

    void SetRange(int nMin, int nMax) noexcept;
    void SetPos(int nPos) noexcept;
    int GetPos() const noexcept { return m_nPos; }
    int GetRangeMax() const noexcept { return m_nMax; }
    // As the person moving it does: the position, then the parent told.
    void MoveTo(int nPos);

    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;

private:
    int PosAt(int x) const noexcept;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    bool m_bDragging = false;
};
