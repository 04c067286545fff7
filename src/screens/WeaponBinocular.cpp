#include "screens/WeaponBinocular.h"

#include "weapons/CWeaponObject.h"

namespace Gui {

namespace {

// The weapon keeps the value to itself; a pointer to its member, taken
// through a class derived from it, reads it from any weapon.
struct BinocularField : CWeaponObject {
    static constexpr int32_t CWeaponObject::*kField = &BinocularField::m_nBinocularGui;
};

} // namespace

int32_t WeaponBinocularKind(const CWeaponObject& weapon)
{
    return weapon.*BinocularField::kField;
}

} // namespace Gui
