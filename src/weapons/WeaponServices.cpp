/*
 * Keeps one process-wide services pointer that starts at a built-in default object; a null Set
 * restores it, so Get has an object to return.
 */
#include "weapons/WeaponServices.h"

namespace weaponservicesdetail {
WeaponServices s_defaultServices;
WeaponServices* s_pServices = &s_defaultServices;
} // namespace weaponservicesdetail

WeaponServices& WeaponServices::Get() noexcept
{
    return *weaponservicesdetail::s_pServices;
}

void WeaponServices::Set(WeaponServices* pServices) noexcept
{
    weaponservicesdetail::s_pServices = pServices ? pServices : &weaponservicesdetail::s_defaultServices;
}
