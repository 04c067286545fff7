#pragma once
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class SidePanel;
class StaticPanel;
class ToggleButton;

// The narrow bar above the third-person HUD's map frame with three toggles:
// the map legend, the mission tasks and the full-screen map. It drives the
// side panel and keeps its toggles pressed as the panel's content shows.
class SidePanelController : public Bin {
public:
    enum State : int32_t { kNothing = 0, kLegend = 1, kTasks = 2, kFullMap = 3 };
    static constexpr const char* kBarSprite = "SidePanelBottom";
    static constexpr const char* kButtonFamily = "Hud3.StaticPanel.SimpleButton";
    static constexpr int32_t kButtonSound = 9;
    static constexpr float kButtonLayer = 200.0f;
    // The toggles' left edges, and their tops this far (times the aspect
    // scale) above the bar's bottom.
    static constexpr float kButtonX[3] = {2.0f, 7.0f, 12.0f};
    static constexpr float kButtonRise = 4.5f;

    // Neither panel is counted: the HUD owns them.
    static RefPtr<SidePanelController> create(SidePanel* pSidePanel, StaticPanel* pStaticPanel);
    ~SidePanelController() override;

    void init() override;

    void pressLegend();
    void pressTasks();
    void toggleFullMap();
    // Back to the framed map when the full-map toggle is pressed; nothing
    // otherwise.
    void restoreFullMap();
    // Nothing open and every toggle released.
    void reset();

    int32_t getState() const noexcept { return m_nState; }
    ToggleButton* getLegendButton() const noexcept { return m_pLegendButton.Get(); }
    ToggleButton* getTasksButton() const noexcept { return m_pTasksButton.Get(); }
    ToggleButton* getFullMapButton() const noexcept { return m_pFullMapButton.Get(); }
    Image* getBar() const noexcept { return m_pBar.Get(); }

protected:
    SidePanelController(SidePanel* pSidePanel, StaticPanel* pStaticPanel);

private:
    RefPtr<ToggleButton> makeToggle(const char* pszIcon, const char* pszTooltip, void (SidePanelController::*pfnClick)());

    RefPtr<GenericContainer> m_pRoot;
    SidePanel* m_pSidePanel = nullptr;
    StaticPanel* m_pStaticPanel = nullptr;
    RefPtr<Image> m_pBar;
    RefPtr<ToggleButton> m_pLegendButton;
    RefPtr<ToggleButton> m_pTasksButton;
    RefPtr<ToggleButton> m_pFullMapButton;
    int32_t m_nState = kNothing;
};

} // namespace Gui
