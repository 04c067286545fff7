#include "app/ScreensClientSeam.h"

#include "app/GameClient.h"
#include "app/seams/ClientSeams.h"
#include "app/seams/NetworkSeam.h"
#include "config/ISceneRoot.h"
#include "net/CommonNetMode.h"
#include "net/NetSystem.h"

void ScreensClientSeam::requestPause(bool bPause)
{
    ISceneRoot* pRoot = m_client.GetMissionRoot();
    if (!pRoot)
        return;
    if (bPause)
        pRoot->Pause();
    else
        pRoot->Resume();
}

bool ScreensClientSeam::isPaused() const
{
    const ISceneRoot* pRoot = m_client.GetMissionRoot();
    return pRoot && pRoot->Clock().bPaused;
}

StringA ScreensClientSeam::currentMissionName() const
{
    return m_client.GetCurrentMissionName();
}

void ScreensClientSeam::restartMission()
{
    m_client.RestartCurrentMission();
}

bool ScreensClientSeam::isNetworkGame() const
{
    return ClientSeams::Network().IsNetworkGame();
}

Gui::Widget* ScreensClientSeam::netStatisticsPanel() const
{
    Net::NetSystem* pSystem = Net::NetSystem::instance();
    auto* pMode = pSystem ? dynamic_cast<Net::CommonNetMode*>(pSystem->getGameMode()) : nullptr;
    return pMode ? pMode->statPanel() : nullptr;
}
