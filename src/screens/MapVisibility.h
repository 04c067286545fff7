#pragma once
#include <cstdint>

class CAbstractInteractiveObject;

namespace Gui {

// Whether the player's side may see the object on the map: vessels,
// submarines and torpedoes by their side's visibility, aircraft when one of
// the observers (in order; the array may be null) sees them or when there
// are none, anything else always.
bool isShownOnMap(const CAbstractInteractiveObject* pObject, CAbstractInteractiveObject* const* pObservers,
                  uint32_t count);

} // namespace Gui
