/*
 * Sets the selected key's opacity and turns the curve's value at a time into a grey.
 */
#include "editors/modifierAlphaCtrl.h"

#include "editors/CurveDrawing.h"

void modifierAlphaCtrl::SetSelectedAlpha(int nLevel) {
    const int i = GetSelected();
    if (i < 0 || i >= Curve(0).GetCount())
        return;
    // Level 51 is stored as 0.2.
    Curve(0).m_keys[i].value = static_cast<float>(nLevel) / 255.0f;
    ValuesChanged();
}

dialogs::ColorRef modifierAlphaCtrl::ColorAt(float fTime) const {
    const int grey = curvedrawing::LowByte(GetCurve(0).Evaluate(fTime));
    return dialogs::Rgb(grey, grey, grey);
}
