#pragma once
// A four-component key curve edited as a colour over time: the colour strip
// holds the first three curves, the alpha strip the fourth. The choosers
// colour the selected colour key, the slider sets the selected alpha key.
#include "editors/CEdaxDialog.h"
#include "editors/CHueSatChooser.h"
#include "editors/CLumChooser.h"
#include "editors/modifierAlphaCtrl.h"
#include "editors/modifierRGBCtrl.h"

#include "core/VectorModifier.h"

#include "platform/dialogs/Slider.h"

class CEdaxColor4ModifierDlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 148;
    static constexpr int kRgbId = 109;
    static constexpr int kHueSatId = 10017;
    static constexpr int kLumId = 10018;
    static constexpr int kAlphaId = 111;
    static constexpr int kSliderId = 126;

    CEdaxColor4ModifierDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxDialog(pOwner, dwItem, kTemplateId, 210, 250) {}

    void SetValue(const modifier4& value);
    void GetValue(modifier4& value) const;
    modifierRGBCtrl& Rgb() noexcept { return m_rgb; }
    modifierAlphaCtrl& Alpha() noexcept { return m_alpha; }
    CHueSatChooser& HueSat() noexcept { return m_hueSat; }
    CLumChooser& Lum() noexcept { return m_lum; }
    dialogs::Slider& Slider() noexcept { return m_slider; }

    bool OnInitDialog() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;
    virtual void OnRgbKeySelected(int nKey);
    virtual void OnAlphaKeySelected(int nKey);

private:
    void ColorFromChoosers(bool bHueSatMoved);

    modifierRGBCtrl m_rgb;
    modifierAlphaCtrl m_alpha;
    CLumChooser m_lum;
    CHueSatChooser m_hueSat;
    dialogs::Slider m_slider;
};
