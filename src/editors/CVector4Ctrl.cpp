/*
 * Reads x, y, z and w from the spin edits in order.
 */
#include "editors/CVector4Ctrl.h"

void CVector4Ctrl::GetVector(float4& out) const {
    out = {GetComponent(0), GetComponent(1), GetComponent(2), GetComponent(3)};
}
