// The map world's routes: a unit's path through its waypoints and the flags
// that mark them, rebuilt with every cycle of the dynamic objects.
#include "screens/World.h"

#include "gui/GenericContainer.h"
#include "render/CAPID3D.h"
#include "screens/Map.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <cstdio>

namespace Gui {

namespace {

// Builds a route's widgets from a point list whose first entry is the unit's own position.
// addNavalPath picks the flag sprite and the points, preferring the dragged copy, then buildPath
// makes the line and buildWaypointFlags a flag for each later point. Both kinds become children of
// m_pObjects, where the pointer code searches for them, and each flag's press signal starts a
// drag.
const char* FlagRelationName(int32_t relation) { return relation == RELATION_ENEMY ? "Enemy" : "Friend"; }

float ScreenAspect() { return g_pAPI3D && g_pAPI3D->m_fAspectRatio > 0.0f ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f; }

} // namespace

void World::addNavalPath(const std::vector<float2>& points, int32_t relation, CAbstractInteractiveObject* pVessel)
{
    if (!m_pMap || isRadarForm() || points.empty())
        return;
    const Representation* pForm = m_pMap->currentRepresentation();
    char name[96];
    // The sprite name joins the form's name, the relation and a fixed ending, as in
    // "X.EnemyWaypointFlag". Relations other than enemy use the friendly flag.
    std::snprintf(name, sizeof name, "%s.%s%s", pForm ? pForm->name.c_str() : "", FlagRelationName(relation),
                  "WaypointFlag");
    // A route the player is dragging keeps its edited points; one whose
    // waypoints changed meanwhile ends the drag.
    const std::vector<float2>* pPoints = &points;
    if (pVessel && pVessel == editedVessel() && !m_editedPoints.empty()) {
        // Equal length is the test for an unchanged route: four edited points replace four fresh
        // ones, but against three the drag ends. forgetDrag clears the edited vector, so pPoints
        // must still refer to the fresh points in that branch.
        if (m_editedPoints.size() == points.size())
            pPoints = &m_editedPoints;
        else
            forgetDrag();
    }
    buildPath(*pPoints, StringA(name), pVessel);
    buildWaypointFlags(*pPoints, pVessel);
}

// The path is held twice: m_paths supplies drawLines with segments, and the child list lets pathOf
// find it by its object.
RefPtr<Path> World::buildPath(const std::vector<float2>& points, const StringA& flagSprite,
                              CAbstractInteractiveObject* pVessel)
{
    RefPtr<Path> path = Path::create(points, m_full, flagSprite, this, currentIconScale());
    path->setObject(pVessel);
    m_paths.push_back(path);
    m_pObjects->addChild(path.Get(), {0.0f, 0.0f}, kPathLayer, false);
    return path;
}

void World::buildWaypointFlags(const std::vector<float2>& points, CAbstractInteractiveObject* pVessel)
{
    const bool vessel = pVessel && (pVessel->IsKindOf(WorldTypeIds::kNaval) || pVessel->IsKindOf(WorldTypeIds::kSubmarine));
    const float2 factors{kFlagScale, kFlagScale * ScreenAspect()};
    // Starts at 1, as the unit's own position gets no flag; a route of one point has none.
    for (size_t i = 1; i < points.size(); ++i) {
        RefPtr<PathJoint> flag = PathJoint::create();
        flag->setBitmap("Map.WaypointsJoint", true);
        const float2 natural = flag->getSizeRequest();
        flag->setSizeRequest(natural.x * factors.x, natural.y * factors.y);
        // The flag stores the waypoint's index, one less than the point's: point 3 is waypoint 2,
        // and beginWaypointDrag adds the one back. Flags of other units get no vessel, so a press
        // on them starts no drag.
        if (vessel)
            flag->setVessel(pVessel, int32_t(i - 1));
        flag->setPivot(_PIVOT::Center);
        // The handler captures a raw pointer. A counted one would be held by the flag's own
        // signal, and the flag would keep itself alive.
        m_flagConnections.push_back(flag->signalLButtonPress.connect(
            [this, pFlag = flag.Get()] { beginWaypointDrag(pFlag); }));
        m_pObjects->addChild(flag.Get(), worldToScreen(points[i]), kPathLayer, false);
        // Last, because the move empties the local reference.
        m_flags.push_back(std::move(flag));
    }
}

} // namespace Gui
