#pragma once
#include "core/StringA.h"
#include "gui/Bin.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;
class LegendPanel;
class StaticPanel;

// The board that slides up out of the top of the third-person HUD's map
// frame and shows either the map legend or the mission's tasks, the open
// ones above the completed ones in green. It moves on the real clock, so it
// also slides while the game stands paused.
class SidePanel : public Bin {
public:
    enum State : int32_t { kClosed = 0, kLegend = 1, kTasks = 2, kClosedForFullMap = 3 };
    static constexpr const char* kBoardSprite = "NewMenu.SidePanel";
    static constexpr const char* kTaskStyle = "MissionSelect.SelectLabel";
    static constexpr uint32_t kDoneColor = 0xFF00FF00;
    // Units a second of real time; an instant step.
    static constexpr float kSlideSpeed = 50.0f;
    static constexpr float kInstantStep = 100.0f;
    // The closed board's offset below its open position, at aspect scale 1.
    static constexpr float kClosedOffset = 41.3f;
    static constexpr float kBoardHeightRatio = 2.4f;
    // Seconds of game time between refreshes of the tasks.
    static constexpr float kTasksRefreshSeconds = 5.0f;

    // Emitted when clear or a mission reset closes the board, so that the
    // controller releases its toggles too.
    sigc::signal<void()> signalClosed;

    // The static panel is not counted: the HUD owns both.
    static RefPtr<SidePanel> create(StaticPanel* pStaticPanel);
    ~SidePanel() override;

    void init() override;
    void render(Renderer& renderer) override;
    void clear() override;

    void resetForMission(const StringA& missionName);
    void toggleLegend();
    void toggleTasks();
    void refreshTasks();
    // One step of the content towards its target; instant: at once.
    void slide(bool instant);
    // The full-screen map closes the board, and opening it again leaves the
    // board closed.
    void toggleFullMapState();

    // The closed offset for an aspect scale.
    static float closedOffset(float aspectScale) noexcept { return aspectScale * kClosedOffset; }

    int32_t getState() const noexcept { return m_nState; }
    bool isSliding() const noexcept { return m_bSliding; }
    // The content's vertical offset in the window: 0 open, closedOffset closed.
    float getContentOffset() const noexcept { return m_fContentY; }
    float getWindowTop() const noexcept { return m_fWindowTop; }
    const StringA& openTasksText() const noexcept { return m_openTasksText; }
    const StringA& doneTasksText() const noexcept { return m_doneTasksText; }
    const StringA& missionTitle() const noexcept { return m_missionTitle; }
    Label* getOpenTasksLabel() const noexcept { return m_pOpenTasksLabel.Get(); }
    Label* getDoneTasksLabel() const noexcept { return m_pDoneTasksLabel.Get(); }
    LegendPanel* getLegend() const noexcept { return m_pLegend.Get(); }
    GenericContainer* getTasksBox() const noexcept { return m_pTasksBox.Get(); }
    GenericContainer* getWindow() const noexcept { return m_pWindow.Get(); }
    GenericContainer* getContent() const noexcept { return m_pContent.Get(); }

protected:
    explicit SidePanel(StaticPanel* pStaticPanel);

private:
    float mapBoxHeight() const;
    float mapBoxWidth() const;

    RefPtr<GenericContainer> m_pRoot;
    StaticPanel* m_pStaticPanel = nullptr;
    RefPtr<Label> m_pOpenTasksLabel;
    RefPtr<Label> m_pDoneTasksLabel;
    RefPtr<Image> m_pBoard;
    RefPtr<GenericContainer> m_pWindow;
    RefPtr<GenericContainer> m_pContent;
    RefPtr<GenericContainer> m_pTasksBox;
    float m_fWindowTop = 0.0f;
    float m_fLastTasksRefresh = 0.0f;
    float m_fContentY = 0.0f;
    StringA m_openTasksText;
    StringA m_doneTasksText;
    StringA m_missionTitle;
    bool m_bSliding = true;
    RefPtr<LegendPanel> m_pLegend;
    int32_t m_nState = kClosed;
};

} // namespace Gui
