/*
 * Turns a mesh file into one sprite for the tactical map and lets the island behind it take the
 * mouse. The constructor loads the mesh; updateTransform then stores the screen matrix that render
 * draws with, so it must run before render. Mouse handlers resolve the island's base through
 * targetBase() and pass it to the map world's GroupManager.
 */
#include "screens/Land.h"

#include "environment/CIslandObject.h"
#include "environment/EnvironmentObject.h"
#include "environment/LandObject.h"
#include "gui/Renderer.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"
#include "scene/XMesh.h"
#include "screens/GroupManager.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/ObjectivesDlg.h"
#include "screens/ScreensHost.h"
#include "screens/MapFootprint.h"
#include "screens/World.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

namespace Gui {

namespace {

// Both the start height and the length of the ray in CheckPointIn, so the ray covers heights 500
// down to 0.
constexpr float kRayHeight = 500.0f;
constexpr uint32_t kLandGroupMask = 0x1000;

} // namespace

RefPtr<Land> Land::create(const StringA& name, Map* pMap) { return adoptNew(new Land(name, pMap)); }

// The transform is set after construction because the constructor may already have placed the
// outline by the scene's land; the caller's value must win.
RefPtr<Land> Land::create(const StringA& name, Map* pMap, const float3x2& transform,
                          CAbstractInteractiveObject* pIsland)
{
    RefPtr<Land> land = create(name, pMap);
    land->setLocalTransform(transform);
    land->setObject(pIsland);
    return land;
}

Land::Land(const StringA& name, Map* pMap) : m_pMap(pMap)
{
    XMesh mesh;
    // On a failed load the object stays usable but has no sprite, effects or scene placement.
    // isLoaded() returns false and render() draws nothing.
    if (!mesh.LoadFromFile(StringA("GAMEDATA\\GUI\\") + name + ".vq"))
        return;
    if (g_pAPI3D) {
        m_effects[0] = g_pAPI3D->GetEffect("gui/mapland", nullptr, 0);
        m_effects[1] = g_pAPI3D->GetEffect("gui/radarland", nullptr, 0);
    }
    MapFootprint footprint;
    if (BuildMapFootprint(mesh, name.c_str(), footprint))
        m_pSprite = MakeFootprintSprite(footprint, "gui/mapland");
    if (CLandObject* pLand = sceneLand())
        setLocalTransform(placementOf(*pLand));
}

// A land without its mesh counts as none, so callers need only one null test.
CLandObject* Land::sceneLand()
{
    CRootObject* pRoot = CRootObject::Current();
    auto* pEnvironment = pRoot ? dynamic_cast<CEnvironmentObject*>(pRoot->GetEnvironment()) : nullptr;
    CLandObject* pLand = pEnvironment ? pEnvironment->GetLand() : nullptr;
    return pLand && pLand->GetLandMesh() ? pLand : nullptr;
}

// Drops the height axis: x stays x and z becomes the map's second coordinate. A land moved to
// (100, 7, 250) is placed at (100, 250).
float3x2 Land::placementOf(CLandObject& land)
{
    const float4x3& m = land.GetLocalMatrix();
    return float3x2({m.m[0][0], m.m[0][2]}, {m.m[2][0], m.m[2][2]}, {m.m[3][0], m.m[3][2]});
}

Land::~Land() = default;

// Row-vector order: the local placement applies first, then the map's transform.
void Land::updateTransform(const float3x2& world, const float2x2&) { m_screen = localTransform() * world; }

void Land::render(Renderer& renderer)
{
    if (!m_pSprite || !m_pMap)
        return;
    // The lowest bit picks the effect, which keeps the index within the two entries; kind 0 gives
    // "gui/mapland" and kind 1 "gui/radarland".
    m_pSprite->technique = m_effects[m_pMap->getRepresentationKind() & 1];
    // Views the matrix as six floats in a row, so float3x2 must keep them packed.
    const float(&transform)[6] = reinterpret_cast<const float(&)[6]>(m_screen.m);
    renderer.drawSprite(*m_pSprite, clipRect(), transform, 0xFFFFFFFF);
}

CAbstractInteractiveObject* Land::baseIsland()
{
    CAbstractInteractiveObject* pIsland = getLiveObject();
    if (!pIsland) {
        setObject(nullptr);
        return nullptr;
    }
    // The kind test must come first, since the static_cast is valid only for an island.
    if (!pIsland->IsKindOf(WorldTypeIds::kIsland) || !static_cast<CIslandObject*>(pIsland)->GetBase())
        return nullptr;
    return pIsland;
}

bool Land::CheckPointIn(float2 point)
{
    CAbstractInteractiveObject* pIsland = baseIsland();
    if (!pIsland || !m_pMap)
        return false;
    const float2 w = m_pMap->getWorld().screenToWorld(point);
    rigid::RaycastHit hit;
    const CPhysActor* pActor =
        PhysicsAPI::Instance().RaycastClosest({w.x, kRayHeight, w.y}, {0.0f, -1.0f, 0.0f}, kRayHeight, kLandGroupMask, hit);
    // The cast to IPhysOwner* matters: with several base classes that address can differ from the
    // object's own. A closer hit that belongs to another owner gives false.
    return pActor && pActor->GetOwner() == static_cast<IPhysOwner*>(pIsland);
}

CAbstractInteractiveObject* Land::targetBase()
{
    CAbstractInteractiveObject* pIsland = baseIsland();
    if (!pIsland)
        return nullptr;
    const IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    // An open objectives dialog hides the base from the handlers below, so hovering sets no order
    // cursor and clicks give no orders.
    if (pScreen && pScreen->getObjectivesDlg().visibleFlag())
        return nullptr;
    return static_cast<CIslandObject*>(pIsland)->GetBase();
}

void Land::onMouseEnter()
{
    if (tooltip)
        showTooltip();
    CAbstractInteractiveObject* pBase = targetBase();
    GroupManager* pGroups = m_pMap && pBase ? m_pMap->getWorld().groupManager() : nullptr;
    if (pGroups)
        pGroups->targetCursorKind(pBase);
}

void Land::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    GroupManager* pGroups = m_pMap && targetBase() ? m_pMap->getWorld().groupManager() : nullptr;
    if (pGroups)
        pGroups->popCursorKind();
}

void Land::onLButtonRelease()
{
    CAbstractInteractiveObject* pBase = targetBase();
    if (GroupManager* pGroups = m_pMap && pBase ? m_pMap->getWorld().groupManager() : nullptr)
        pGroups->onBaseLeftClick(pBase);
}

void Land::onRButtonRelease()
{
    CAbstractInteractiveObject* pBase = targetBase();
    if (GroupManager* pGroups = m_pMap && pBase ? m_pMap->getWorld().groupManager() : nullptr)
        pGroups->onTargetRightClick(pBase);
}

} // namespace Gui
