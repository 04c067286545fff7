#pragma once
#include "world/CAbstract3DObject.h"

#include <cstdint>

// The propulsion kinds answer their type query with a plain number instead
// of a type-id string; every lookup compares the type-id value, so a number
// and a string address never meet.
namespace NavalKind {
constexpr uintptr_t kFuelTank = 33301;
constexpr uintptr_t kMachineSection = 33302;
constexpr uintptr_t kRoolSection = 33303;
constexpr uintptr_t kDepthRoolSection = 333031;
constexpr uintptr_t kScrew = 33304;
constexpr uintptr_t kRudder = 33305;

// Type ids of kinds built elsewhere that the vessel must recognise: the
// cockpit, and the depth-charge launcher a weapon socket holds (the weapon
// library takes this text as that weapon's type id).
extern const char kCockpitTypeId[];
extern const char kDepthChargeLauncherTypeId[];

inline CAbstract3DObject::TypeId FromCode(uintptr_t code) noexcept
{
    return reinterpret_cast<CAbstract3DObject::TypeId>(code);
}
} // namespace NavalKind

// The vessel kind the AI and the fuel tanks reason with.
enum NavalType : int32_t {
    NAVAL_TYPE_ALL = 0,
    NAVAL_TYPE_CRUISER = 1,
    NAVAL_TYPE_DESTROYER = 2,
    NAVAL_TYPE_TRAWLER = 3,
    NAVAL_TYPE_CUTTER = 4,
    NAVAL_TYPE_TRANSPORT = 5,
    NAVAL_TYPE_SUBMARINE = 6,
};

// The NavalType of an object type (the description's "object_type").
NavalType NavalTypeFromObjectType(int32_t nObjectType) noexcept;
