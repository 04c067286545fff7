/*
 * Feeds three channel curves, 0 for red, 1 for green and 2 for blue, and evaluates them together
 * to give the strip's colour at a time.
 */
#include "editors/modifierRGBCtrl.h"

#include "editors/CurveDrawing.h"

void modifierRGBCtrl::SetCurves(const typedModifier<float>& r, const typedModifier<float>& g,
                                const typedModifier<float>& b) {
    SetCurve(0, r);
    SetCurve(1, g);
    SetCurve(2, b);
}

void modifierRGBCtrl::SetSelectedColor(float r, float g, float b) {
    const int i = GetSelected();
    if (i < 0)
        return;
    const float values[3] = {r, g, b};
    // One selected index serves all three curves, so it is checked against each curve's own key
    // count and a shorter curve stays unchanged.
    for (int c = 0; c < 3; ++c)
        if (i < Curve(c).GetCount())
            Curve(c).m_keys[i].value = values[c];
    ValuesChanged();
}

dialogs::ColorRef modifierRGBCtrl::ColorAt(float fTime) const {
    return dialogs::Rgb(curvedrawing::LowByte(GetCurve(0).Evaluate(fTime)),
                        curvedrawing::LowByte(GetCurve(1).Evaluate(fTime)),
                        curvedrawing::LowByte(GetCurve(2).Evaluate(fTime)));
}
