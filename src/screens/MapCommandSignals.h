#pragma once
#include "core/Vector.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

class CAbstractInteractiveObject;
class CNavalObject;

namespace Gui {

// The orders the tactical map reports: clicks on icons and open water,
// waypoint edits and rectangle selections, in this order. The map creates
// and owns the record; the unit groups connect the handlers that turn the
// reports into camera moves and naval AI orders.
struct MapCommandSignals {
    using Units = std::vector<CNavalObject*>;
    using Waypoints = std::vector<float2>;
    static constexpr uint32_t kSignalCount = 17;
    // What pointQuery answers when no sea point lies under the screen point.
    static constexpr float kNoPoint = 1e12f;

    sigc::signal<void()> attached;
    sigc::signal<void()> unitsAttached;
    sigc::signal<float3(float2)> pointQuery;
    sigc::signal<void(float2)> seaLeftClick;
    sigc::signal<void(float2)> moveOrder;
    sigc::signal<void(CNavalObject*, float2)> waypointAtPoint;
    sigc::signal<void(CNavalObject*, float2)> waypointAtScreen;
    sigc::signal<void(CNavalObject*)> waypointAtCursor;
    sigc::signal<void(CNavalObject*, const Waypoints&)> waypointsEdited;
    sigc::signal<bool(float2)> seaClickFilter;
    sigc::signal<void(const Units&, float2)> formationMoveUnits;
    sigc::signal<void(float2)> formationMove;
    sigc::signal<void(CAbstractInteractiveObject*)> iconLeftRelease;
    sigc::signal<void(CAbstractInteractiveObject*)> iconDoubleClick;
    sigc::signal<void(CAbstractInteractiveObject*)> iconRightRelease;
    sigc::signal<void(Units&)> selectRequest;
    sigc::signal<void(const Units&)> selectionChanged;
};

} // namespace Gui
