/*
 * Maps x, y and z to spin edits 0 to 2, both ways.
 */
#include "editors/CEdaxVector3Dlg.h"

void CEdaxVector3Dlg::SetValue(const float3& v) {
    SetComponent(0, v.x);
    SetComponent(1, v.y);
    SetComponent(2, v.z);
}

float3 CEdaxVector3Dlg::GetValue() const { return {GetComponent(0), GetComponent(1), GetComponent(2)}; }
