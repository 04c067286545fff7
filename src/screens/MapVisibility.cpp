/*
 * Decides whether the player may see an object on the map, testing its kind first because each
 * group has its own source: the side visibility stored on the object, or the observers' sight.
 */
#include "screens/MapVisibility.h"

#include "world/CAbstractInteractiveObject.h"

namespace Gui {

namespace {

// The player's side and the visibility level at which it sees an object.
constexpr int32_t kPlayerSide = 0;
constexpr int32_t kSeen = 2;

} // namespace

bool isShownOnMap(const CAbstractInteractiveObject* pObject, CAbstractInteractiveObject* const* pObservers,
                  uint32_t count)
{
    if (!pObject)
        return false;
    if (pObject->IsKindOf(WorldTypeIds::kNaval) || pObject->IsKindOf(WorldTypeIds::kSubmarine) ||
        pObject->IsKindOf(WorldTypeIds::kTorpedo))
        return pObject->GetSideVisibility(kPlayerSide) == kSeen;
    if (!pObject->IsKindOf(WorldTypeIds::kAirPlane) || !pObservers || count == 0)
        return true;
    // Null observers are skipped, so a list holding nothing but nulls hides the aircraft, unlike
    // an empty list.
    for (uint32_t i = 0; i < count; ++i)
        if (pObservers[i] && pObservers[i]->IsObjectVisible(pObject))
            return true;
    return false;
}

} // namespace Gui
