/*
 * Maps description object types to vessel kinds and holds the shared type-id strings.
 */
#include "naval/NavalKinds.h"

namespace NavalKind {
// Type ids are compared by address, so this single definition matters: an equal text elsewhere
// would not match.
const char kCockpitTypeId[] = "CNavalCockpit::TYPEID";
const char kDepthChargeLauncherTypeId[] = "CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER";
} // namespace NavalKind

NavalType NavalTypeFromObjectType(int32_t nObjectType) noexcept
{
    switch (nObjectType) {
    case 1:
    case 2:
    case 3:
        return NAVAL_TYPE_CRUISER;
    case 4:
    case 5:
        return NAVAL_TYPE_DESTROYER;
    case 6:
    case 7:
        return NAVAL_TYPE_TRANSPORT;
    case 8:
    case 10:
        return NAVAL_TYPE_TRAWLER;
    case 9:
        return NAVAL_TYPE_CUTTER;
    case 14:
        return NAVAL_TYPE_SUBMARINE;
    // Unlisted codes, such as 11 to 13, end here.
    default:
        return NAVAL_TYPE_ALL;
    }
}
