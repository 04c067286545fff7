/*
 * Pairs x, y, z and w with curves 0 to 3; reading uses the same order, so components are not
 * swapped.
 */
#include "editors/CEdaxModifier4Dlg.h"

void CEdaxModifier4Dlg::SetValue(const modifier4& value) {
    SetCurve(0, value.x);
    SetCurve(1, value.y);
    SetCurve(2, value.z);
    SetCurve(3, value.w);
}

void CEdaxModifier4Dlg::GetValue(modifier4& value) const {
    value.x = GetCurve(0);
    value.y = GetCurve(1);
    value.z = GetCurve(2);
    value.w = GetCurve(3);
}
