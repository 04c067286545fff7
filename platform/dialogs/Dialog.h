#pragma once
// A dialog made from a template: its size and its controls' places are given
// in dialog units of the dialogs' 8-point font (4 across and 8 down make the
// font's average character box of 6 × 13 pixels). Created as a child of a
// window, or with none as a window of its own that the desktop shows.
#include "platform/dialogs/Geometry.h"
#include "platform/dialogs/Wnd.h"

namespace dialogs {

// Dialog units to pixels, rounded to the nearest pixel.
constexpr int DluToPixelsX(int d) noexcept { return (d * 6 + (d >= 0 ? 2 : -2)) / 4; }
constexpr int DluToPixelsY(int d) noexcept { return (d * 13 + (d >= 0 ? 4 : -4)) / 8; }
// A control's rectangle from its left, top, width and height in dialog units.
constexpr Rect DluRect(int x, int y, int w, int h) noexcept {
    return {DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(x + w), DluToPixelsY(y + h)};
}

class Dialog : public Wnd {
public:
    static constexpr ColorRef kFace = Rgb(212, 208, 200);
    static constexpr ColorRef kWhite = Rgb(255, 255, 255);
    static constexpr ColorRef kShadow = Rgb(128, 128, 128);
    static constexpr ColorRef kBlack = Rgb(0, 0, 0);
    static constexpr ColorRef kSelection = Rgb(51, 153, 255);
    static constexpr float kFontSize = 14.0f;

    Dialog(int nTemplateId, int widthDlu, int heightDlu) noexcept
        : m_nTemplateId(nTemplateId), m_nWidthDlu(widthDlu), m_nHeightDlu(heightDlu) {}

    int TemplateId() const noexcept { return m_nTemplateId; }
    // The template's size in pixels.
    int TemplateWidth() const noexcept { return DluToPixelsX(m_nWidthDlu); }
    int TemplateHeight() const noexcept { return DluToPixelsY(m_nHeightDlu); }

    // Makes the window at the template's size (at place in the parent's
    // client area, or on the screen without a parent), then OnInitDialog.
    bool Create(Wnd* pParent, Point place = {});

    virtual bool OnInitDialog() { return true; }
    // Enter and Escape; a dialog that ends itself hides.
    virtual void OnOK() { ShowWindow(false); }
    virtual void OnCancel() { ShowWindow(false); }

    void OnPaint(DrawList& list) override;

private:
    int m_nTemplateId;
    int m_nWidthDlu;
    int m_nHeightDlu;
};

} // namespace dialogs
