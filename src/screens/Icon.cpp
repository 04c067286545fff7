/*
 * Draws a unit's sprite on the tactical map and reports hovering to the map world. Drawing needs
 * only the sprite, transform and colour, while the hover handlers also need a live object and a
 * map world and do nothing to the map without them.
 */
#include "screens/Icon.h"

#include "gui/Renderer.h"
#include "gui/WidgetFactory.h"
#include "screens/World.h"
#include "world/CAbstractInteractiveObject.h"

namespace Gui {

RefPtr<Icon> Icon::create(const Sprite& sprite)
{
    return adoptNew(new Icon(sprite, float3x2::Identity(), float3x2::Identity(), float2x2(), nullptr, 0));
}

Icon::Icon(const Sprite& sprite, const float3x2& local, const float3x2& world, const float2x2& iconScale,
           World* pWorld, uint32_t color)
    : m_sprite(sprite), m_pWorld(pWorld), m_color(color)
{
    setLocalTransform(local);
    updateTransform(world, iconScale);
}

Icon::~Icon() = default;

void Icon::setSprite(const Sprite& sprite)
{
    m_sprite.technique = sprite.technique;
    m_sprite.texture = sprite.texture;
    m_sprite.uv = sprite.uv;
    m_sprite.texWidth = sprite.texWidth;
    m_sprite.texHeight = sprite.texHeight;
    m_sprite.tile = sprite.tile;
}

void Icon::drawSprite(Renderer& renderer)
{
    // The renderer takes the transform as six consecutive floats, so the matrix storage is viewed
    // as such without a copy.
    const float(&transform)[6] = reinterpret_cast<const float(&)[6]>(m_screen.m);
    renderer.drawSprite(m_sprite, clipRect(), transform, m_color);
}

void Icon::render(Renderer& renderer)
{
    // The unit is gone: its icon leaves at the next visibility pass, and
    // shows nothing until then.
    if (!lostObject())
        drawSprite(renderer);
}

void Icon::onMouseEnter()
{
    if (tooltip)
        showTooltip();
    CAbstractInteractiveObject* pObject = getLiveObject();
    // A selected unit is skipped here and on leaving, so hovering neither replaces nor removes the
    // colour it has while selected.
    if (!pObject || !m_pWorld || m_pWorld->isSelected(pObject))
        return;
    m_pWorld->setColor(pObject, kHoverColor);
}

void Icon::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    CAbstractInteractiveObject* pObject = getLiveObject();
    if (!pObject || !m_pWorld || m_pWorld->isSelected(pObject))
        return;
    m_pWorld->removeColor(pObject);
}

} // namespace Gui
