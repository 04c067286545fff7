#pragma once
// The arrow button of a spin edit: its arrows step the value, and dragging
// with the left button held changes it by the step per pixel, on without end
// past the screen's top and bottom edges. Shift scales the step by 0.1, Ctrl
// by 10 (both: the step itself).
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CSpinEditEx;

class CSpinEx : public dialogs::Wnd {
public:
    static constexpr float kStep = 0.1f;
    static constexpr float kFineStep = 0.01f;

    void SetStep(float fStep) noexcept { m_fStep = fStep; }
    float GetStep() const noexcept { return m_fStep; }
    float EffectiveStep() const noexcept;
    bool IsDragging() const noexcept { return m_bDragging != 0; }
    // The arrows: +1 for the upper, -1 for the lower.
    void OnDeltaPos(int nDelta);

    void OnCreate() override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    void NotifyBuddyParent(unsigned uMsg);

    int32_t m_bSkipNextMove = 0;
    int32_t m_bDragging = 0;
    int32_t m_nLastX = 0;
    int32_t m_nLastY = 0;
    CSpinEditEx* m_pBuddy = nullptr;
    float m_fStep = kStep;
};
