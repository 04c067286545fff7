#pragma once
// The alpha strip: one curve of opacities 0..1 shown as grey over time.
#include "editors/CurveStripCtrl.h"

#include "platform/dialogs/WindowMessages.h"

class modifierAlphaCtrl : public CurveStripCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("modifierAlphaCtrl::s_msgDataChanged");
    static inline const unsigned s_msgSelectionChanged =
        dialogs::RegisterWindowMessage("modifierAlphaCtrl::s_msgSelectionChanged");

    modifierAlphaCtrl() : CurveStripCtrl(1, s_msgDataChanged, s_msgSelectionChanged) {}
    // A level 0..255 for the selected key, kept as the fraction the strip
    // shows; nothing without a selection.
    void SetSelectedAlpha(int nLevel);

protected:
    dialogs::ColorRef ColorAt(float fTime) const override;
};
