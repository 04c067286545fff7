#pragma once
#include "screens/ScreensHost.h"

namespace Gui {

// The GUI framework's share of what the in-game screens need of it. Holds
// nothing: each call reaches the framework while one exists.
class FrameworkScreensHost : public ScreensHost::Framework {
public:
    IngameScreen* ingameScreen() const override;
    Cursor* cursor() const override;
    bool isIngameScreenCurrent() const override;
    void returnToIngameScreen() override;
    void showPauseDialog() override;
    bool hasDebriefing() const override;
    void showDebriefing(int kind) override;
    ExitMission* debriefing() const override;
    void showHelpScreen() override;
    void showOptionsScreen() override;
    void showExitScreen() override;
    bool isHelpOrPauseMenuVisible() const override;
    bool isTextEntryFocused() const override;
    void closeRespawnScreen() override;
    void setSceneInput(bool flag) override;
    bool sceneInput() const override;
    sigc::signal<void(const StringA&)>* missionLoadedSignal() override;
    sigc::signal<void()>* missionTeardownSignal() override;
    sigc::signal<void(const StringA&)>* missionLoadingSignal() override;
};

} // namespace Gui
