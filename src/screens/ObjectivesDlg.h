#pragma once
#include "core/StringA.h"
#include "screens/GameDialog.h"

namespace Gui {

// The in-game logbook: the mission's briefing followed by its tasks and
// whether each is completed, refreshed every few seconds of game time while
// it is shown. While it is open the cursor shows and the camera leaves its
// input to the GUI.
class ObjectivesDlg : public GameDialog {
public:
    static constexpr float kRefreshSeconds = 5.0f;

    static RefPtr<ObjectivesDlg> create();
    ~ObjectivesDlg() override;

    void render(Renderer& renderer) override;
    void onHide() override;

    void loadBriefing(const StringA& missionName);
    void refreshTasks();
    void toggle();

    const StringA& briefingText() const noexcept { return m_briefingText; }
    const StringA& tasksText() const noexcept { return m_tasksText; }

protected:
    ObjectivesDlg();

private:
    // Hands the camera's input back when this dialog took it.
    void releaseCamera();

    StringA m_briefingText;
    StringA m_tasksText;
    float m_fLastRefresh = 0.0f;
    bool m_bCameraTaken = false;
};

} // namespace Gui
