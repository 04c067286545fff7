/*
 * Maps x, y, z and w to spin edits 0 to 3, in the same order both ways.
 */
#include "editors/CEdaxVector4Dlg.h"

void CEdaxVector4Dlg::SetValue(const float4& v) {
    SetComponent(0, v.x);
    SetComponent(1, v.y);
    SetComponent(2, v.z);
    SetComponent(3, v.w);
}

float4 CEdaxVector4Dlg::GetValue() const {
    return {GetComponent(0), GetComponent(1), GetComponent(2), GetComponent(3)};
}
