#pragma once
// The particle editor's page for a colour curve: the colour keys in one
// strip, the alpha keys in another. The hue-saturation field and the
// lightness bar colour the selected colour key; the "Node alpha:" slider
// (0..100) sets the selected alpha key. Every change of either strip is
// passed on to the host panel.
#include "editors/CHueSatChooser.h"
#include "editors/CLumChooser.h"
#include "editors/CPEModifierAlphaCtrl.h"
#include "editors/CPEModifierRGBCtrl.h"
#include "editors/CPEPage.h"

#include "view/ParticleColorModifier.h"

#include "platform/dialogs/Slider.h"
#include "platform/dialogs/WindowMessages.h"

class CPEColorDlg : public CPEPage {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CPEColorDlg::s_msgDataChanged");
    static constexpr int kTemplateId = 108;
    static constexpr int kRgbId = 109, kAlphaId = 111, kHueSatId = 10017, kLumId = 10018, kSliderId = 1019;

    bool Create(dialogs::Wnd* pParent);
    void SetModifier(const ParticleColorModifier& curve);
    void GetModifier(ParticleColorModifier& curve) const;

    // A colour key was selected: its colour into the choosers.
    void OnRgbKeySelected(int nKey);
    // An alpha key was selected: its level onto the slider (x 100/255).
    void OnAlphaKeySelected(int nKey);
    // The slider moved: the selected alpha key takes the position x 2.55.
    void OnSliderMoved();
    // A chooser moved: its colour into the selected colour key.
    void ApplyChoosers(bool bHueSatMoved);

    CPEModifierRGBCtrl& Rgb() noexcept { return m_rgb; }
    CPEModifierAlphaCtrl& Alpha() noexcept { return m_alpha; }
    CHueSatChooser& HueSat() noexcept { return m_hueSat; }
    CLumChooser& LumChooser() noexcept { return m_lum; }
    dialogs::Slider& Slider() noexcept { return m_slider; }
    double Hue() const noexcept { return m_fHue; }
    double Lum() const noexcept { return m_fLum; }
    double Sat() const noexcept { return m_fSat; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CPEModifierRGBCtrl m_rgb;
    CPEModifierAlphaCtrl m_alpha;
    CLumChooser m_lum;
    CHueSatChooser m_hueSat;
    dialogs::Slider m_slider;
    double m_fHue = 0.0;
    double m_fLum = 0.0;
    double m_fSat = 0.0;
};
