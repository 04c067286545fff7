#pragma once
#include "menu/ClientLink.h"

class CGameClient;

// The game client as the menu framework asks it: the current mission's
// kind, the next frame's load, a restart and the keyboard queues.
class MenuClientLink final : public Gui::ClientLink {
public:
    explicit MenuClientLink(CGameClient& client) : m_client(client) {}

    int32_t missionKind() const override;
    void loadNextFrame(const StringA& sName) override;
    void restartMission() override;
    void clearKeyQueues() override;
    void setGuiStep(int32_t nState) override;
    void setMainMenuShown(bool bShown) override;
    void resumeCameraControl() override;
    StartupSettings* startupSettings() override;
    InputSettings* inputSettings() override;
    void reloadInputSettings(bool bDefaults) override;

private:
    CGameClient& m_client;
};
