#pragma once
// A horizontal slider over a range of whole numbers: a left press or a drag
// puts the thumb under the cursor and tells the parent (kWmHScroll).
#include "platform/dialogs/Wnd.h"

namespace dialogs {

constexpr unsigned kWmHScroll = 0x0114;

class Slider : public Wnd {
public:
    void SetRange(int nMin, int nMax) noexcept;
    int GetPos() const noexcept { return m_nPos; }
    void SetPos(int nPos) noexcept;
    // The position a client x stands for.
    int PosAt(int x) const noexcept;

    void OnLButtonDown(Point client) override;
    void OnLButtonUp(Point client) override;
    void OnMouseMove(Point client, unsigned flags) override;
    void OnPaint(DrawList& list) override;

private:
    void Track(Point client);

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    bool m_bDragging = false;
};

} // namespace dialogs
