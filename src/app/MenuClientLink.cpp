#include "app/MenuClientLink.h"

#include "app/GameClient.h"
#include "config/ISceneRoot.h"
#include "view/CCamera.h"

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

void MenuClientLink::setGuiStep(int32_t nState)
{
    m_client.SetGuiMode(nState);
}

void MenuClientLink::setMainMenuShown(bool bShown)
{
    m_client.SetMainMenuShown(bShown);
}

void MenuClientLink::resumeCameraControl()
{
    ISceneRoot* pRoot = m_client.GetMissionRoot();
    if (auto* pCamera = pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr)
        pCamera->ResumePolicyInput();
}
