// The tactical map's reports turned into orders: moves to a point, waypoint
// edits, formation moves, icon clicks and camera glides.
#include "screens/GroupManager.h"

#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "screens/GroupsPanel2.h"
#include "screens/MapCommandSignals.h"
#include "screens/StaticPanel.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// A magnitude floored at 1e-20, its sign kept (+ for 0).
float Floored(float v)
{
    // seaPointUnder divides by the result, so a zero must not come through: 0 becomes 1e-20 and
    // -1e-30 becomes -1e-20.
    if (std::fabs(v) >= 1e-20f)
        return v;
    return v < 0.0f ? -1e-20f : 1e-20f;
}

// Null without a scene root or when its camera is not a CCamera; callers must check.
CCamera* MapCamera()
{
    CRootObject* pRoot = CRootObject::Current();
    return pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
}

} // namespace

// Turns the GUI point into a world point on the view ray, then follows the ray from the eye to
// height 0. Each failure gives the same kNoPoint vector, so callers can test a single coordinate.
float3 GroupManager::seaPointUnder(float2 gui, const float4x4& inverseViewProjection, const float3& eye,
                                   const float3& origin)
{
    const float3 none(MapCommandSignals::kNoPoint, MapCommandSignals::kNoPoint, MapCommandSignals::kNoPoint);
    // GUI coordinates run from 0 to 100 with y downwards, device coordinates from -1 to 1 with y
    // upwards: (50, 50) becomes (0, 0) and (0, 0) becomes (-1, 1).
    const float4 device(gui.x * 2.0f * 0.01f - 1.0f, 1.0f - gui.y * 2.0f * 0.01f, 0.0f, 1.0f);
    const float4 h = Transform(device, inverseViewProjection);
    const float w = Floored(h.w);
    // The origin is added before the eye is subtracted, since both must be in the same absolute
    // space for the direction to be right.
    const float3 P = float3(h.x / w, h.y / w, h.z / w) + origin;
    float3 D = P - eye;
    // The floor avoids a division by zero when the point coincides with the eye. The direction is
    // then zero, which the test below turns into no point.
    const float length = std::max(std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z), 1e-20f);
    D = D * (1.0f / length);
    // Only a ray that goes down meets the sea in front of the camera; a
    // level or rising one (and one just short of level) has no sea point.
    if (!(D.y < -kSeaRayEpsilon) || !std::isfinite(P.y))
        return none;
    // Moves along the ray until the height is 0: with P.y = 30 and D.y = -0.6 the factor is 50,
    // and 30 - 0.6 * 50 = 0. A P below the sea gives a negative factor and steps back up. D.y
    // cannot be zero here.
    const float3 at = P + D * (-P.y / D.y);
    return std::isfinite(at.x) && std::isfinite(at.z) ? at : none;
}

float3 GroupManager::onPointQuery(float2 gui) const
{
    const float3 none(MapCommandSignals::kNoPoint, MapCommandSignals::kNoPoint, MapCommandSignals::kNoPoint);
    CCamera* pCamera = MapCamera();
    float4x4 inverse;
    if (!pCamera || !pCamera->GetInverseViewProjection(inverse))
        return none;
    const CRootObject* pRoot = CRootObject::Current();
    return seaPointUnder(gui, inverse, pCamera->GetEyePosition(),
                         pRoot ? pRoot->GetWorldOrigin() : float3(0.0f, 0.0f, 0.0f));
}

// Acts only while a tactical policy is on top, so other camera modes are not interrupted. The
// map's y is the world's z: (500, -200) aims at (500, 0, -200).
void GroupManager::glideCameraTo(float2 point)
{
    CCamera* pCamera = MapCamera();
    if (!pCamera || !dynamic_cast<CCameraPolicy_Tactic*>(pCamera->GetTopPolicy()))
        return;
    auto* pPolicy = new CCameraPolicy_Tactic(CurrentFrame().fGameTime);
    pPolicy->m_target.SetPoint({point.x, 0.0f, point.y});
    pCamera->PushPolicy(pPolicy, 0.3f);
}

// Emits the count 0 itself, which for a player's unit reaches onWaypointsChanged and so brings its
// buoy count to 0.
void GroupManager::dropWaypoints(CNavalObject* pVessel)
{
    if (NAI::CNavalAI* pAI = aiOf(pVessel)) {
        pAI->ClearWaypoints();
        pAI->m_signalWaypointsChanged.emit(0);
    }
}

// Vessels outside the selected leaders' groups first leave any group they are in as members, then
// join the move behind the leaders. The leaders keep their groups.
void GroupManager::formationMove(const Units& units, float2 point)
{
    if (units.empty())
        return;
    Units leaders, others;
    splitLeadersAndOthers(units, leaders, others);
    for (CNavalObject* p : others)
        if (NAI::CNavalAI* pAI = aiOf(p); pAI && pAI->GetStatus() != kLeader)
            pAI->GoOutGroup();
    Units movers = leaders;
    movers.insert(movers.end(), others.begin(), others.end());
    NAI::CNavalAI::GroupMoveTo(movers, point.x, point.y);
}

// A plain order replaces the old routes and moves the selection in formation; with Control held
// the point is added to a route instead.
void GroupManager::onMoveOrder(float2 point)
{
    if (m_selection.empty())
        return;
    if (!controlHeld()) {
        // The loop runs over a copy because dropWaypoints emits signals, and a handler that
        // changed m_selection would break the iteration.
        for (CNavalObject* p : Units(m_selection))
            dropWaypoints(p);
        formationMove(Units(m_selection), point);
        return;
    }
    // The route is given to one vessel only: a single selected vessel, taken out of its group, or
    // the leader of the formation made from several. When no leader comes back, aiOf(nullptr)
    // gives null and the order ends.
    CNavalObject* pLead = nullptr;
    if (m_selection.size() == 1) {
        pLead = m_selection.front();
        if (NAI::CNavalAI* pAI = aiOf(pLead))
            pAI->GoOutGroup();
    } else {
        pLead = makeFormation(0, Units(m_selection));
    }
    NAI::CNavalAI* pAI = aiOf(pLead);
    if (!pAI)
        return;
    pAI->StopControl();
    // A move under way becomes the route's first waypoint.
    if (pAI->GetRouteKind() == 1) {
        // A vessel heading for A that gets a Control order to B thus sails A, then B, instead of
        // giving up A.
        const float2 target = pAI->GetTargetPos();
        pAI->PushWaypoint(target.x, target.y);
    }
    pAI->PushWaypoint(point.x, point.y);
    pAI->SetBehavior(NAI::BehaviorWaypoints);
}

// The given points replace the whole route. An empty list only drops the old one and leaves the
// behaviour as it was.
void GroupManager::onWaypointsEdited(CNavalObject* pVessel, const std::vector<float2>& points)
{
    NAI::CNavalAI* pAI = aiOf(pVessel);
    if (!pAI)
        return;
    dropWaypoints(pVessel);
    if (points.empty())
        return;
    for (const float2& p : points)
        pAI->PushWaypoint(p.x, p.y);
    pAI->StopControl();
    pAI->SetBehavior(NAI::BehaviorWaypoints);
}

// The answer does not depend on the point: a click on the sea passes only in release mode 0, and
// not at all without a static panel.
bool GroupManager::onSeaClickFilter(float2 point) const
{
    (void)point;
    const StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr;
    return pStatic && pStatic->m_nReleaseMode == 0;
}

// m_pMapCommands must be set before the call. Each connection is kept for the destructor, because
// the map may outlive this manager and several lambdas capture this.
void GroupManager::connectMapHandlers()
{
    MapCommandSignals& c = *m_pMapCommands;
    std::vector<sigc::connection>& kept = m_attachConnections;
    kept.push_back(c.pointQuery.connect(sigc::mem_fun(*this, &GroupManager::onPointQuery)));
    kept.push_back(c.seaLeftClick.connect(sigc::mem_fun(*this, &GroupManager::glideCameraTo)));
    kept.push_back(c.moveOrder.connect(sigc::mem_fun(*this, &GroupManager::onMoveOrder)));
    kept.push_back(c.waypointAtPoint.connect([](CNavalObject* pVessel, float2 point) {
        if (NAI::CNavalAI* pAI = aiOf(pVessel))
            pAI->PushWaypoint(point.x, point.y);
    }));
    // Comparing x alone is enough: a miss has kNoPoint in all three coordinates, returned
    // unchanged. The sea point's z is the map's y.
    kept.push_back(c.waypointAtScreen.connect([this](CNavalObject* pVessel, float2 gui) {
        const float3 at = onPointQuery(gui);
        NAI::CNavalAI* pAI = aiOf(pVessel);
        if (pAI && at.x != MapCommandSignals::kNoPoint)
            pAI->PushWaypoint(at.x, at.z);
    }));
    kept.push_back(c.waypointsEdited.connect(sigc::mem_fun(*this, &GroupManager::onWaypointsEdited)));
    kept.push_back(c.seaClickFilter.connect(sigc::mem_fun(*this, &GroupManager::onSeaClickFilter)));
    kept.push_back(c.formationMoveUnits.connect(sigc::mem_fun(*this, &GroupManager::formationMove)));
    kept.push_back(c.formationMove.connect([this](float2 point) { formationMove(Units(m_selection), point); }));
    // A vessel's icon answers its clicks as the vessel does in the scene.
    kept.push_back(c.iconLeftRelease.connect([this](CAbstractInteractiveObject* pObject) {
        if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject))
            onVesselLeftClick(pVessel);
    }));
    // Takes any interactive object, not just vessels, unlike the left and double clicks.
    kept.push_back(c.iconRightRelease.connect([this](CAbstractInteractiveObject* pObject) {
        if (pObject)
            onTargetRightClick(pObject);
    }));
    // The focus is only queued here; think() applies it.
    kept.push_back(c.iconDoubleClick.connect([this](CAbstractInteractiveObject* pObject) {
        if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject))
            requestFocus(pVessel);
    }));
    // Unit buttons emit this same signal, so button and map selections pass through one filter.
    kept.push_back(c.selectRequest.connect(sigc::mem_fun(*this, &GroupManager::onSelectRequest)));
}

} // namespace Gui
