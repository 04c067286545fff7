#include "app/MenuClientLink.h"

#include "app/GameClient.h"

int32_t MenuClientLink::missionKind() const
{
    const RefPtr<IMission>& pMission = m_client.GetMission();
    return pMission ? pMission->GetKind() : kNoMission;
}

void MenuClientLink::loadNextFrame(const StringA& sName)
{
    m_client.RequestMissionLoad(sName);
}

void MenuClientLink::restartMission()
{
    m_client.RestartCurrentMission();
}

void MenuClientLink::clearKeyQueues()
{
    m_client.ClearKeyQueues();
}
