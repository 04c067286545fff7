#include "screens/Land.h"

#include "environment/CIslandObject.h"
#include "gui/Renderer.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"
#include "scene/XMesh.h"
#include "screens/Map.h"
#include "screens/MapFootprint.h"
#include "screens/World.h"
#include "world/WorldObjectRegistry.h"

namespace Gui {

namespace {

constexpr float kRayHeight = 500.0f;
constexpr uint32_t kLandGroupMask = 0x1000;

} // namespace

RefPtr<Land> Land::create(const StringA& name, Map* pMap) { return adoptNew(new Land(name, pMap)); }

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
    if (!mesh.LoadFromFile(StringA("GAMEDATA\\GUI\\") + name + ".vq"))
        return;
    if (g_pAPI3D) {
        m_effects[0] = g_pAPI3D->GetEffect("gui/mapland", nullptr, 0);
        m_effects[1] = g_pAPI3D->GetEffect("gui/radarland", nullptr, 0);
    }
    MapFootprint footprint;
    if (BuildMapFootprint(mesh, name.c_str(), footprint))
        m_pSprite = MakeFootprintSprite(footprint, "gui/mapland");
}

Land::~Land() = default;

void Land::updateTransform(const float3x2& world, const float2x2&) { m_screen = localTransform() * world; }

void Land::render(Renderer& renderer)
{
    if (!m_pSprite || !m_pMap)
        return;
    m_pSprite->technique = m_effects[m_pMap->getRepresentationKind() & 1];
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
    return pActor && pActor->GetOwner() == static_cast<IPhysOwner*>(pIsland);
}

} // namespace Gui
