#pragma once
#include "gui/Sprite.h"
#include "screens/Object.h"

#include <cstdint>

namespace Gui {

class World;

// A unit on the tactical map: a sprite of constant screen size placed,
// tinted and given its world object by the map world, which keeps spare
// icons in a pool and hands them out again every cycle. Hovering it shows
// the unit's fire sectors.
class Icon : public Object {
public:
    // A pool icon: identity transforms, no world, colour 0.
    static RefPtr<Icon> create(const Sprite& sprite);
    ~Icon() override;

    void render(Renderer& renderer) override;
    void onMouseEnter() override;
    void onMouseLeave() override;

    Sprite& sprite() noexcept { return m_sprite; }
    const Sprite& sprite() const noexcept { return m_sprite; }
    // The sprite's picture, keeping the icon's own copy (no allocation).
    void setSprite(const Sprite& sprite);
    World* mapWorld() const noexcept { return m_pWorld; }
    void setMapWorld(World* pWorld) noexcept { m_pWorld = pWorld; }
    uint32_t color() const noexcept { return m_color; }
    void setColor(uint32_t color) noexcept { m_color = color; }

    // The colour a hovered unit is entered with in the fire-sector map.
    static constexpr uint32_t kHoverColor = 0x4C000000;

protected:
    Icon(const Sprite& sprite, const float3x2& local, const float3x2& world, const float2x2& iconScale,
         World* pWorld, uint32_t color);

    // Draws the sprite over the screen transform, tinted.
    void drawSprite(Renderer& renderer);

private:
    Sprite m_sprite;
    World* m_pWorld = nullptr;
    uint32_t m_color = 0;
};

} // namespace Gui
