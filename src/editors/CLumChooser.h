#pragma once
// The lightness bar beside the hue-saturation field: the field's hue and
// saturation from light (top) to dark, and a triangle at the chosen
// lightness. Pressing the left button confines the cursor to the marker's
// column until it is released.
#include "editors/CHls.h"

#include "platform/dialogs/Image.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CLumChooser : public dialogs::Wnd {
public:
    static constexpr const char* kClassName = "LumChooserWnd";
    static constexpr int kBarWidth = 13;

    void SetHueSat(double fHue, double fSat);
    void SetLum(double fLum);
    double GetHue() const noexcept { return m_color.m_h; }
    double GetSat() const noexcept { return m_color.m_s; }
    double GetLum() const noexcept { return m_color.m_l; }
    dialogs::Image& BackBuffer() noexcept { return m_backBuffer; }
    // The marker's top edge.
    int MarkerY() const noexcept;

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnKillFocus() override;
    bool TakesFocus() const override { return true; }

private:
    void DrawBar();
    void Pick(dialogs::Point client);
    void StopDragging();

    CHls m_color;
    int32_t m_bDragging = 0;
    dialogs::Image m_backBuffer;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
};
