/*
 * Reads x and y from the spin edits, top first.
 */
#include "editors/CVector2Ctrl.h"

void CVector2Ctrl::GetVector(float2& out) const { out = {GetComponent(0), GetComponent(1)}; }
