#include "screens/MapScript.h"

#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/MapZone.h"
#include "screens/NavigationPoint.h"
#include "screens/World.h"
#include "screens/ScreensHost.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveLookFrom.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/CCameraPolicy_Editor.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLookFrom.h"
#include "view/CCameraPolicy_Tactic.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bp = boost::python;

namespace {

// The map draws at most 256 route lines a frame: a script's route of more
// points could not be shown whole.
constexpr uint32_t kMaxScriptPathPoints = 256;
// Every flag is a widget the map lays out and draws each frame; the routes
// scripts add stay until the map's next cycle clears them.
constexpr uint32_t kMaxMapWaypointFlags = 4096;

void RequireFinitePoint(const float2& point, const char* pszName)
{
    RequireFiniteArgument(point.x, pszName);
    RequireFiniteArgument(point.y, pszName);
}

// What the camera's top policy follows: the object it looks at, or the one
// it looks from; none for the free looks, the flights and the rest.
CAbstract3DObject* FollowedObject(const CCameraPolicy& policy)
{
    const CCameraPolicy::TypeId kind = policy.GetTypeId();
    if (kind == CCameraPolicy::TYPEID_TACTIC)
        return static_cast<const CCameraPolicy_Tactic&>(policy).m_target.m_object.Get();
    if (kind == CCameraPolicy::TYPEID_FREE_LOCK_ON)
        return static_cast<const CCameraPolicy_FreeLockOn&>(policy).m_target.m_object.Get();
    if (kind == CCameraPolicy::TYPEID_CURVE_LOCK_ON)
        return static_cast<const CCameraPolicy_CurveLockOn&>(policy).m_target.m_object.Get();
    if (kind == CCameraPolicy::TYPEID_EDITOR)
        return static_cast<const CCameraPolicy_Editor&>(policy).m_target.m_object.Get();
    if (kind == CCameraPolicy::TYPEID_FREE_LOOK_FROM)
        return static_cast<const CCameraPolicy_FreeLookFrom&>(policy).m_target.m_object.Get();
    if (kind == CCameraPolicy::TYPEID_CURVE_LOOK_FROM)
        return static_cast<const CCameraPolicy_CurveLookFrom&>(policy).m_eye.m_object.Get();
    return nullptr;
}

// The first vessel up the object's parent chain (the object included), else
// the object itself when it is an interactive one.
CAbstractInteractiveObject* MapUnitOf(CAbstract3DObject* pObject)
{
    for (CAbstract3DObject* pUp = pObject; pUp; pUp = pUp->GetParent())
        if (pUp->IsKindOf(WorldTypeIds::kNaval) || pUp->IsKindOf(WorldTypeIds::kSubmarine))
            return static_cast<CAbstractInteractiveObject*>(pUp);
    return dynamic_cast<CAbstractInteractiveObject*>(pObject);
}

struct MapFunctions {
    static void AddObject(Gui::Map& map, CAbstractInteractiveObject* pObject)
    {
        if (pObject)
            map.add(pObject);
    }
    static void AddStatic(Gui::Map& map, const float2& position, const float2& direction, OBJECT_TYPE type,
                          RELATION_TYPE relation)
    {
        RequireFinitePoint(position, "position");
        RequireFinitePoint(direction, "direction");
        map.add(position, direction, type, relation);
    }
    // A route is a widget per point: its points are bounded, one by one and
    // with every flag the map shows already, and lie in the world.
    static void AddNavalPath(Gui::Map& map, const bp::object& points, RELATION_TYPE relation)
    {
        const bp::ssize_t n = bp::len(points);
        RequireCountWithin(uint32_t(std::min<bp::ssize_t>(n, INT32_MAX)), 0, kMaxScriptPathPoints, "addNavalPath",
                           "points in one route");
        RequireCountWithin(uint32_t(n), uint32_t(map.getWorld().waypointFlags().size()), kMaxMapWaypointFlags,
                           "addNavalPath", "waypoint flags");
        std::vector<float2> route;
        route.reserve(size_t(n));
        for (bp::ssize_t i = 0; i < n; ++i) {
            const float2 point = bp::extract<float2>(points[i])();
            RequireWorldPoint(float3(point.x, 0.0f, point.y), "addNavalPath", "points");
            route.push_back(point);
        }
        map.addNavalPath(route, relation, nullptr);
    }
    static void SetLand(Gui::Map& map, const StringA& file, CAbstract3DObject* pObject)
    {
        if (!pObject) {
            map.setLand(file, nullptr, nullptr);
            return;
        }
        const float4x3& m = pObject->GetLocalMatrix();
        const float3x2 placed({m.m[0][0], m.m[0][2]}, {m.m[2][0], m.m[2][2]}, {m.m[3][0], m.m[3][2]});
        map.setLand(file, &placed, dynamic_cast<CAbstractInteractiveObject*>(pObject));
    }
    static void SetLandAlone(Gui::Map& map, const StringA& file) { map.setLand(file, nullptr, nullptr); }
    // Turned by the angle (radians), then scaled.
    static void SetLandPlaced(Gui::Map& map, const StringA& file, const float2& position, const float2& scale,
                              float angle)
    {
        RequireFinitePoint(position, "position");
        RequireFinitePoint(scale, "scale");
        RequireFiniteArgument(angle, "angle");
        const float c = std::cos(angle), s = std::sin(angle);
        const float3x2 placed({c * scale.x, s * scale.y}, {-s * scale.x, c * scale.y}, {position.x, position.y});
        map.setLand(file, &placed, nullptr);
    }
    static void ClearDynamicObjects(Gui::Map& map) { map.clearDynamicObjects(); }
    static void Update(Gui::Map& map, CCamera& camera)
    {
        const CCameraPolicy* pTop = camera.GetTopPolicy();
        if (!pTop)
            return;
        const float3 look = camera.GetLookVector();
        float2 heading{0.0f, 1.0f}, position{0.0f, 0.0f};
        CAbstract3DObject* pFollowed = FollowedObject(*pTop);
        if (CAbstractInteractiveObject* pUnit = pFollowed ? MapUnitOf(pFollowed) : nullptr) {
            const float3 h = pUnit->GetDirection(), p = pUnit->GetPosition();
            heading = {h.x, h.z};
            position = {p.x, p.z};
        }
        map.update(position, heading, {look.x, look.z});
    }
    static void SetScale(Gui::Map& map, float scale)
    {
        RequireFiniteArgument(scale, "scale");
        map.setScale(scale);
    }
    // Half a turn first, so that the view is refreshed through a changed
    // rotation whatever the old one was; the rotation ends as given.
    static void SetRotate(Gui::Map& map, float angle)
    {
        RequireFiniteArgument(angle, "angle");
        map.rotate(180.0f);
        map.setRotate(angle);
    }
    // Markers are not made through scripts.
    static bp::object CreateNavPoint(Gui::Map&, const float2&, const float2&, const StringA&, const StringA&)
    {
        return bp::object();
    }
    static bp::object CreateMapZone(Gui::Map&, const float2&, const float2&, const float2&, const float2&,
                                    const float3&, const StringA&)
    {
        return bp::object();
    }
    static void ReleaseNavPoint(Gui::NavigationPoint& point) { point.unparent(); }
    static void ReleaseZone(Gui::MapZone& zone) { zone.unparent(); }
};

} // namespace

bp::object MapScriptObject()
{
    Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    Gui::Map* pMap = pScreen ? pScreen->getMap() : nullptr;
    return pMap ? bp::object(RefPtr<Gui::Map>(pMap)) : bp::object();
}

void RegisterMapScript()
{
    using F = MapFunctions;
    GuiWidgetClass<Gui::Map>("Map", bp::no_init)
        .def("add", &F::AddObject)
        .def("add", &F::AddStatic)
        .def("addNavalPath", &F::AddNavalPath)
        .def("setLand", &F::SetLandAlone)
        .def("setLand", &F::SetLand)
        .def("setLand", &F::SetLandPlaced)
        .def("clearDynamicObjects", &F::ClearDynamicObjects)
        .def("update", &F::Update)
        .def("setScale", &F::SetScale)
        .def("setRotate", &F::SetRotate)
        .def("createNavPoint", &F::CreateNavPoint)
        .def("createMapZone", &F::CreateMapZone);
    GuiWidgetClass<Gui::NavigationPoint>("NavigationPoint", bp::no_init).def("release", &F::ReleaseNavPoint);
    GuiWidgetClass<Gui::MapZone>("MapZone", bp::no_init).def("release", &F::ReleaseZone);
    bp::def("getMap", &MapScriptObject);
}
