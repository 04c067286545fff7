/*
 * Maps x and y to spin edits 0 and 1.
 */
#include "editors/CEdaxVector2Dlg.h"

void CEdaxVector2Dlg::SetValue(const float2& v) {
    SetComponent(0, v.x);
    SetComponent(1, v.y);
}

float2 CEdaxVector2Dlg::GetValue() const { return {GetComponent(0), GetComponent(1)}; }
