#pragma once
// A colour as red, green and blue (0..1 each) times a scale X, so that
// colours brighter than white can be edited; hue, saturation and lightness
// edits and the two choosers follow the components. The four-component
// dialog adds the alpha, kept as it is.
#include "editors/CEdaxDialog.h"
#include "editors/CHueSatChooser.h"
#include "editors/CLumChooser.h"
#include "editors/CSpinEditEx.h"

#include "core/Vector.h"

#include <array>

class CEdaxColorDlg : public CEdaxDialog {
public:
    static constexpr int kHueSatId = 1022;
    static constexpr int kLumId = 1021;
    enum Edit { kH, kS, kL, kR, kG, kB, kX, kA, kEditCount };
    static constexpr int kFirstEditId = 1001;

    CSpinEditEx& GetEdit(Edit e) noexcept { return m_edits[static_cast<size_t>(e)]; }
    float Value(Edit e) const { return m_edits[static_cast<size_t>(e)].GetValue(); }
    CHueSatChooser& HueSat() noexcept { return m_hueSat; }
    CLumChooser& Lum() noexcept { return m_lum; }

    void OnCreate() override;
    bool OnInitDialog() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

protected:
    CEdaxColorDlg(EdaxStruct* pOwner, uint32_t dwItem, int nTemplateId, int heightDlu, bool bAlpha) noexcept
        : CEdaxDialog(pOwner, dwItem, nTemplateId, 200, heightDlu), m_bAlpha(bAlpha) {}

    // Shows r, g, b (negatives as 0; brighter than white as a scale X) and
    // a, then takes the shown colour back as an edit of R does.
    void ShowColor(float r, float g, float b, float a);
    // (R × X, G × X, B × X).
    float3 ScaledColor() const;

private:
    void OnEditChanged(Edit e);
    void FromChoosers(bool bHueSatMoved);
    void ShowHls(double h, double l, double s);
    void ShowRgbFromHls();

    bool m_bAlpha;
    // A record that shows its colour again while taking it back gets the
    // colour shown, not taken back a second time.
    int m_nShowing = 0;
    std::array<CSpinEditEx, kEditCount> m_edits;
    CHueSatChooser m_hueSat;
    CLumChooser m_lum;
};
