#pragma once
// One to four key curves, one curve control each, stacked in bands across
// the dialog (a band is the whole height for one curve, a third for two or
// three, a quarter for four); the controls follow the dialog's size while a
// band stays taller than 60 pixels.
#include "editors/CEdaxDialog.h"
#include "editors/modifierCtrl.h"

#include <array>

class CEdaxCurvesDlg : public CEdaxDialog {
public:
    static constexpr int kFirstCurveId = 104;
    static constexpr int kMargin = 11;

    int Curves() const noexcept { return m_nCurves; }
    modifierCtrl& Curve(int i) noexcept { return m_curves[static_cast<size_t>(i)]; }
    // Copies each curve in, fits its range and repaints it.
    void SetCurve(int i, const typedModifier<float>& curve);
    const typedModifier<float>& GetCurve(int i) const noexcept { return m_curves[static_cast<size_t>(i)].GetModifier(); }
    int BandHeight(int clientHeight) const noexcept;

    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

protected:
    CEdaxCurvesDlg(EdaxStruct* pOwner, uint32_t dwItem, int nTemplateId, int heightDlu, int nCurves) noexcept
        : CEdaxDialog(pOwner, dwItem, nTemplateId, 186, heightDlu), m_nCurves(nCurves) {}

private:
    dialogs::Rect BandRect(int i, int width, int height) const noexcept;

    int m_nCurves;
    std::array<modifierCtrl, 4> m_curves;
};
