#pragma once
#include <cstdint>

class CWeaponObject;

namespace Gui {

// The binocular view a weapon's station opens ("binocular_gui"): 0 none,
// else its kind.
int32_t WeaponBinocularKind(const CWeaponObject& weapon);

} // namespace Gui
