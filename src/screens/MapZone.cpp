/*
 * Draws a four-cornered zone on the tactical map and answers whether a point lies in it. The
 * corners are kept in map space; the sprite gets them once as a matrix, while the hit test and the
 * tooltip's place project them through the world's current view at each call. Without a world the
 * zone is neither drawn nor hit.
 */
#include "screens/MapZone.h"

#include "gui/GuiSignals.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "screens/Map.h"
#include "screens/NavigationPoint.h"
#include "screens/World.h"

namespace Gui {

namespace {

// The square's corners (-1, -1), (-1, 1) and (1, -1) on the first, second
// and fourth corner, its centre between the first and the third.
float3x2 Spanning(const float2 (&c)[4])
{
    // Corners (0, 0), (0, 10), (20, 10), (20, 0) give across (10, 0), up (0, 5) and centre (10,
    // 5), so (-1, -1) lands on (0, 0).
    const float2 across = (c[3] - c[0]) * 0.5f;
    const float2 up = (c[1] - c[0]) * 0.5f;
    return {across, up, (c[0] + c[2]) * 0.5f};
}

} // namespace

RefPtr<MapZone> MapZone::create(World* pWorld, const StringA& spriteName, const float2 (&corners)[4], uint32_t color)
{
    return adoptNew(new MapZone(pWorld, Skin::getInstance().getSprite(spriteName.c_str()), corners, color));
}

MapZone::MapZone(World* pWorld, const Sprite& sprite, const float2 (&corners)[4], uint32_t color)
    : Icon(sprite, Spanning(corners), pWorld ? pWorld->fullTransform() : float3x2::Identity(), float2x2(), pWorld,
           color),
      m_frame(Skin::getInstance().getSprite("GreenSprite"))
{
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners[i];
}

MapZone::~MapZone() = default;

void MapZone::render(Renderer& renderer)
{
    World* pWorld = mapWorld();
    Map* pMap = pWorld ? pWorld->getMap() : nullptr;
    if (!pMap || pMap->getRepresentationKind() == 1)
        return;
    // Taken anew at each draw, so the sprite follows the view as it moves or zooms.
    updateTransform(pWorld->fullTransform(), float2x2());
    drawSprite(renderer);
    // The tooltip has a parent only while it is on show, so the frame comes and goes with it.
    if (tooltip && tooltip->parentContainer())
        DrawPixelFrame(renderer, m_frame, tooltip->globalRect());
}

bool MapZone::CheckPointIn(float2 point)
{
    World* pWorld = mapWorld();
    if (!pWorld)
        return false;
    float2 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = pWorld->worldToScreen(m_corners[i]);
    return QuadContains(point, c[0], c[1], c[2], c[3]);
}

void MapZone::showTooltip()
{
    if (!tooltip)
        return;
    World* pWorld = mapWorld();
    overlayRequest().emit(tooltip.Get(), pWorld ? pWorld->worldToScreen(m_corners[0]) : float2{0.0f, 0.0f});
}

void MapZone::hideTooltip()
{
    if (tooltip)
        tooltip->unparent();
}

} // namespace Gui
