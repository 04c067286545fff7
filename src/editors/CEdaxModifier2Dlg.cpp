/*
 * Copies x and y to curves 0 and 1, and back in the same order.
 */
#include "editors/CEdaxModifier2Dlg.h"

void CEdaxModifier2Dlg::SetValue(const modifier2& value) {
    SetCurve(0, value.x);
    SetCurve(1, value.y);
}

void CEdaxModifier2Dlg::GetValue(modifier2& value) const {
    value.x = GetCurve(0);
    value.y = GetCurve(1);
}
