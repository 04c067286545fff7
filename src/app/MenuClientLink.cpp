/*
 * Answers the menu framework's questions and requests by passing them to the game client, which
 * must outlive this link. Loads are only requested here and happen in a later client step, so a
 * menu handler is not torn down by its own call.
 */
#include "app/MenuClientLink.h"

#include "app/GameClient.h"
#include "config/ISceneRoot.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"

int32_t MenuClientLink::missionKind() const
{
    const RefPtr<IMission>& pMission = m_client.GetMission();
    // There may be no mission, for instance while a switch is between two of them.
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
    // Does nothing without a root, without a camera or with a camera of another type, as the cast
    // gives null in each case.
    if (auto* pCamera = pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr)
        pCamera->ResumePolicyInput();
}

StartupSettings* MenuClientLink::startupSettings()
{
    // The record the start-up confirmed and the graphics API was made with.
    return g_pAPI3D ? g_pAPI3D->m_pStartupSettings : nullptr;
}

InputSettings* MenuClientLink::inputSettings()
{
    return &m_client.GetInputSettings();
}

void MenuClientLink::reloadInputSettings(bool bDefaults)
{
    m_client.ReloadInputSettings(bDefaults);
}
