#pragma once
#include "screens/Map.h"

namespace Gui {

class Hud;

// The tactical map's view of the third-person HUD's static panel, reached
// through the HUD context: whether the panel has the map maximised, its map
// frame, and its game-speed buttons.
class MapHostLink final : public Map::PanelLink {
public:
    explicit MapHostLink(const Hud& hud) noexcept : m_hud(hud) {}

    bool isMapMaximised() const override;
    // Off only while the third-person HUD holds the map in its panel.
    bool hidesLabels() const override;
    bool frameContains(float2 guiPoint) const override;
    void refreshTimeButtons() override;

private:
    const Hud& m_hud;
};

} // namespace Gui
