/*
 * Draws a sprite pinned to a place and heading on the map. The constructor turns both into a local
 * transform once, and each render has followView bring that up to date with the world's transform
 * and icon scale before drawing.
 */
#include "screens/FixedIcon.h"

#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/Map.h"
#include "screens/World.h"


namespace Gui {

RefPtr<FixedIcon> FixedIcon::create(World* pWorld, const StringA& spriteName, float2 position, float2 direction)
{
    return adoptNew(new FixedIcon(pWorld, Skin::getInstance().getSprite(spriteName.c_str()), position, direction));
}

FixedIcon::FixedIcon(World* pWorld, const Sprite& sprite, float2 position, float2 direction)
    : Icon(sprite, float3x2::Identity(), float3x2::Identity(), float2x2(), pWorld, 0xFFFFFFFF),
      m_position(position), m_direction(direction)
{
    setLocalTransform(PlaceAt(position, direction));
    if (g_pAPI3D)
        this->sprite().technique = g_pAPI3D->GetEffect("gui/menuitem", nullptr, 0);
}

FixedIcon::~FixedIcon() = default;

float3x2 FixedIcon::PlaceAt(float2 position, float2 direction)
{
    // The scale comes first, in the sprite's own axes, so the heading turns an already sized
    // sprite without skewing it.
    return ScaleThen(float2x2::Diagonal(0.05f, -0.1f), HeadingPlacement(position, direction));
}

bool FixedIcon::followView()
{
    World* pWorld = mapWorld();
    Map* pMap = pWorld ? pWorld->getMap() : nullptr;
    // Without a world or a map there is no view to follow, so nothing is drawn either.
    if (!pMap || pMap->getRepresentationKind() == 1)
        return false;
    updateTransform(pWorld->fullTransform(), pWorld->currentIconScale());
    return true;
}

void FixedIcon::render(Renderer& renderer)
{
    if (followView())
        drawSprite(renderer);
}

} // namespace Gui
