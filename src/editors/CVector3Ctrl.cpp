/*
 * Reads x, y and z from the spin edits, top first.
 */
#include "editors/CVector3Ctrl.h"

void CVector3Ctrl::GetVector(float3& out) const { out = {GetComponent(0), GetComponent(1), GetComponent(2)}; }
