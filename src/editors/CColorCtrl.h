#pragma once
// The colour row of a property panel: a frame with a "Scale:" spin edit
// below it. Its colour word starts at black and nothing changes it, so the
// row reports black scaled; a change of the scale is announced.
#include "editors/CSpinEditEx.h"

#include "platform/dialogs/Geometry.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CColorCtrl : public dialogs::Wnd {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CColorCtrl::s_msgDataChanged");
    static constexpr int kScaleId = 1;

    uint32_t GetColorWord() const noexcept { return m_uColor; }
    float GetScale() const { return m_scale.GetValue(); }
    // Each of red, green and blue as a fraction of 255 times the scale.
    void GetScaledColor(float& r, float& g, float& b) const;
    CSpinEditEx& ScaleEdit() noexcept { return m_scale; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    void OnDestroy() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    dialogs::Rect ScaleRect(int width, int height) const noexcept;

    CSpinEditEx m_scale;
    uint32_t m_uColor = 0;
};
