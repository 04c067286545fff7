#pragma once
// The hue-saturation field: hue grows to the right, saturation upward, at
// lightness 0.5, drawn pixel by pixel into an image; a white ring marks the
// chosen colour. Pressing the left button confines the cursor to the field
// until it is released, which bounds hue and saturation to 0..1.
#include "editors/CHls.h"

#include "platform/dialogs/Image.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CHueSatChooser : public dialogs::Wnd {
public:
    static constexpr const char* kClassName = "HueSatChooserWnd";
    static constexpr int kFieldX = 1;
    static constexpr int kFieldY = 6;

    double GetHue() const noexcept { return m_color.m_h; }
    double GetSat() const noexcept { return m_color.m_s; }
    void SetHue(double fHue);
    void SetSat(double fSat);
    // The field's width W and height H.
    int FieldWidth() const noexcept { return m_nFieldWidth; }
    int FieldHeight() const noexcept { return m_nFieldHeight; }
    dialogs::Image& BackBuffer() noexcept { return m_backBuffer; }
    bool IsDragging() const noexcept { return m_bDragging != 0; }

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnKillFocus() override;
    bool TakesFocus() const override { return true; }

    // Fills rows [y0, y1) of the field into pixels laid out like the image
    // (stride pixels a row): the same conversion per pixel.
    static void FillField(uint32_t* pixels, int stride, int fieldWidth, int fieldHeight, int y0, int y1);

private:
    void DrawField();
    void StopDragging();
    void Pick(dialogs::Point client, int spanX, int spanY);

    int32_t m_bDragging = 0;
    dialogs::Image m_backBuffer;
    CHls m_color;
    int m_nFieldWidth = 0;
    int m_nFieldHeight = 0;
};
