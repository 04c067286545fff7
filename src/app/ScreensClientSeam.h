#pragma once
#include "screens/ScreensHost.h"

class CGameClient;
class CMission;

// The game client's share of what the in-game screens need of it: the
// pause, the current mission, its restart and the network role.
class ScreensClientSeam final : public Gui::ScreensHost::Client {
public:
    explicit ScreensClientSeam(CGameClient& client) : m_client(client) {}

    void requestPause(bool bPause) override;
    bool isPaused() const override;
    StringA currentMissionName() const override;
    bool loadBriefing(const StringA& name, BriefingData& briefing) const override;
    bool currentMissionStats(CMissionAggregatedStats& stats) const override;
    void restartMission() override;
    bool isMissionUnloading() const override;
    bool isNetworkGame() const override;
    Gui::ScreensHost::MissionFigures missionFigures() const override;
    bool runInMissionNamespace(const StringA& text) override;
    void setMissionVariable(const StringA& name, CAbstract3DObject* pObject) override;
    void addPendingCode(const StringA& text) override;
    bool isQuitRequested() const override;
    const InputSettings* inputSettings() const override;
    // The running game mode's statistics table with its title.
    Gui::Widget* netStatisticsPanel() const override;

private:
    // The running mission's script holder; null without one.
    CMission* mission() const;

    CGameClient& m_client;
};
