/*
 * Draws a unit's ghost at the place and heading it had when the ghost was made. The constructor
 * copies both from the object and stamps the game time; render() then works from the copies, so
 * later movement of the unit doesn't show. The ghost expires by age or when the unit's signal
 * calls expire(), which moves the stamp far into the past.
 */
#include "screens/PhantomIcon.h"

#include "config/ITrigger.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/FixedIcon.h"
#include "screens/Map.h"
#include "screens/World.h"
#include "world/CAbstractInteractiveObject.h"

namespace Gui {

RefPtr<PhantomIcon> PhantomIcon::create(const Sprite& sprite, const float3x2& local, const float3x2& world,
                                        const float2x2& iconScale, World* pWorld, uint32_t color,
                                        CAbstractInteractiveObject* pObject)
{
    return adoptNew(new PhantomIcon(sprite, local, world, iconScale, pWorld, color, pObject));
}

PhantomIcon::PhantomIcon(const Sprite& sprite, const float3x2& local, const float3x2& world,
                         const float2x2& iconScale, World* pWorld, uint32_t color,
                         CAbstractInteractiveObject* pObject)
    : Icon(sprite, local, world, iconScale, pWorld, color), m_fStamp(ITrigger::GetGameTime())
{
    // The parameter hides the member function of the same name, hence this->. Without a render API
    // the sprite keeps the technique it came with.
    if (g_pAPI3D)
        this->sprite().technique = g_pAPI3D->GetEffect("gui/menuitemcolor", nullptr, 0);
    setObject(pObject);
    if (!pObject)
        return;
    const float3 position = pObject->GetPosition();
    const float3 direction = pObject->GetDirection();
    // The map is flat: world x and z become its two axes, and the height y is dropped.
    m_position = {position.x, position.z};
    m_direction = {direction.x, direction.z};
    // Ships and submarines end their ghost on death, other objects on release.
    const bool vessel = pObject->IsKindOf(WorldTypeIds::kNaval) || pObject->IsKindOf(WorldTypeIds::kSubmarine);
    if (vessel)
        pObject->signalDeath.connect(sigc::mem_fun(*this, &PhantomIcon::expire));
    else
        pObject->signalRelease.connect(sigc::mem_fun(*this, &PhantomIcon::expire));
}

PhantomIcon::~PhantomIcon() = default;

// A ghost stamped at 300 is still valid at 420 and expired just after; expire() makes the sum so
// low that the test holds at once.
bool PhantomIcon::isExpired() const { return ITrigger::GetGameTime() > m_fStamp + kLifetime; }

void PhantomIcon::render(Renderer& renderer)
{
    World* pWorld = mapWorld();
    Map* pMap = pWorld ? pWorld->getMap() : nullptr;
    if (!pMap || pMap->getRepresentationKind() == 1)
        return;
    // The world takes an expired ghost out of its container before the
    // container draws; leaving it here, in the middle of that container's
    // drawing, would pull the cell list from under it.
    if (isExpired())
        return;
    setLocalTransform(FixedIcon::PlaceAt(m_position, m_direction));
    updateTransform(pWorld->fullTransform(), pWorld->currentIconScale());
    drawSprite(renderer);
}

} // namespace Gui
