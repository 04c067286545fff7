#pragma once
#include "screens/Icon.h"

namespace Gui {

// A sprite fixed at a map position with a heading, such as the place where
// a vessel sank. It places itself with the map's view every time it draws,
// is not drawn in the radar form and does not react to the mouse.
class FixedIcon : public Icon {
public:
    static RefPtr<FixedIcon> create(World* pWorld, const StringA& spriteName, float2 position, float2 direction);
    ~FixedIcon() override;

    void render(Renderer& renderer) override;
    void onMouseEnter() override {}
    void onMouseLeave() override {}

    float2 mapPosition() const noexcept { return m_position; }
    float2 mapDirection() const noexcept { return m_direction; }

    // Half-width 0.05 and half-height 0.1 (mirrored), turned to the heading
    // and moved to the position. A zero direction counts as north.
    static float3x2 PlaceAt(float2 position, float2 direction);

protected:
    FixedIcon(World* pWorld, const Sprite& sprite, float2 position, float2 direction);

    // False in the radar form; otherwise the screen transform follows the
    // map's current view.
    bool followView();

private:
    float2 m_position;
    float2 m_direction;
};

} // namespace Gui
