#pragma once
#include "net/MissionScriptRunner.h"
#include "net/NetGameHost.h"

// The game client's side of a network game: the network mission load and its
// end, the input pump while a scene is built and the current mission's
// script, all on the client that runs.
class NetGameHostSeam final : public Net::NetGameHost {
public:
    NetGameHostSeam();

    void loadNetMission(const StringA& sName) override;
    void endNetMissionLoad() override;
    bool isMissionLoading() const override;
    bool pumpInput() override;
    StringA missionName() const override;
    CRootObject* missionRoot() const override;
    Net::NetScriptRunner& script() override { return m_script; }
    float frameStep() const override;
    void showNetRespawnScreen() override;
    StringA missionTitle(int32_t nMissionId) const override;

private:
    Net::MissionScriptRunner m_script;
};
