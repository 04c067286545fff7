#pragma once
#include "screens/Icon.h"

namespace Gui {

// An area of four corners on the tactical map with a tooltip; its sprite
// scales with the map. Not drawn in the radar form.
class MapZone : public Icon {
public:
    static RefPtr<MapZone> create(World* pWorld, const StringA& spriteName, const float2 (&corners)[4],
                                  uint32_t color);
    ~MapZone() override;

    void render(Renderer& renderer) override;
    // The four corners through the map's view, as two triangles.
    bool CheckPointIn(float2 point) override;
    void showTooltip() override;
    void hideTooltip() override;

protected:
    MapZone(World* pWorld, const Sprite& sprite, const float2 (&corners)[4], uint32_t color);

private:
    Sprite m_frame;
    float2 m_corners[4];
};

} // namespace Gui
