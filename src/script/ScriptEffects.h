#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstract3DObject;

// A named particle effect started as a child of the owner: placed at the
// position (in the owner's space) with the scale on its matrix diagonal,
// started now. An empty or unknown name starts nothing. The particle system
// takes no lifetime value yet, so the value is not passed on.
void StartScriptEffect(CAbstract3DObject& owner, const StringA& sName, const float3& vcPosition, uint32_t dwValue,
                       const float3& vcScale);
