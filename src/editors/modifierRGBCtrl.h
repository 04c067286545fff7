#pragma once
// The colour strip: the red, green and blue curves (0..1 each) of a colour
// key curve, shown as the colour over time.
#include "editors/CurveStripCtrl.h"

#include "platform/dialogs/WindowMessages.h"

class modifierRGBCtrl : public CurveStripCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("modifierRGBCtrl::s_msgDataChanged");
    static inline const unsigned s_msgSelectionChanged =
        dialogs::RegisterWindowMessage("modifierRGBCtrl::s_msgSelectionChanged");

    modifierRGBCtrl() : CurveStripCtrl(3, s_msgDataChanged, s_msgSelectionChanged) {}
    void SetCurves(const typedModifier<float>& r, const typedModifier<float>& g, const typedModifier<float>& b);
    // The selected key's red, green and blue; nothing without a selection.
    void SetSelectedColor(float r, float g, float b);

protected:
    dialogs::ColorRef ColorAt(float fTime) const override;
};
