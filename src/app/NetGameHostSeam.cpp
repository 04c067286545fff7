/*
 * Serves a network game from the running client: loading and ending its mission, pumping input,
 * reporting frame values and showing menu screens. The client, the mission manager and the menu
 * framework are looked up at each call, so while one is absent the request does nothing or returns
 * an empty value.
 */
#include "app/NetGameHostSeam.h"

#include "app/GameClient.h"
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "config/Forum.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "menu/Framework.h"
#include "menu/NetRespawn.h"
#include "menu/NetMenu.h"
#include "world/CRootObject.h"

namespace {

// The key code of Escape.
constexpr int32_t kEscapeKey = 1;

RefPtr<CMission> CurrentMission()
{
    CMissionManager* pManager = CMissionManager::PeekInstance();
    return pManager ? pManager->GetMission() : RefPtr<CMission>();
}

// The local reference ends on return, so the pointer is good only while something else holds the
// mission; fetch it again instead of storing it.
CCommonScript* CurrentMissionScript()
{
    RefPtr<CMission> pMission = CurrentMission();
    return pMission ? &pMission->GetScript() : nullptr;
}

void RebindMissionHooks()
{
    if (RefPtr<CMission> pMission = CurrentMission())
        pMission->GetScript().RebindHooks();
}

} // namespace

// The runner gets functions and not a script, so it can ask for whichever mission is current at
// the time.
NetGameHostSeam::NetGameHostSeam() : m_script(&CurrentMissionScript, &RebindMissionHooks) {}

void NetGameHostSeam::loadNetMission(const StringA& sName)
{
    if (CGameClient* pClient = CGameClient::Current())
        pClient->LoadNetMission(sName);
}

void NetGameHostSeam::endNetMissionLoad()
{
    if (CGameClient* pClient = CGameClient::Current())
        pClient->EndNetMissionLoad();
}

bool NetGameHostSeam::isMissionLoading() const
{
    return CurrentFrame().bMissionLoading;
}

// True while Escape is held. Without an input system the result is false, but the forum is still
// updated.
bool NetGameHostSeam::pumpInput()
{
    InputSystem* pInput = InputSystem::Instance();
    if (pInput)
        pInput->Update();
    if (Forum* pForum = Forum::Instance())
        pForum->Update(CurrentFrame().fRealTime);
    return pInput && pInput->GetInputValue(kEscapeKey) != 0;
}

StringA NetGameHostSeam::missionName() const
{
    CGameClient* pClient = CGameClient::Current();
    return pClient ? pClient->GetCurrentMissionName() : StringA();
}

CRootObject* NetGameHostSeam::missionRoot() const
{
    return CRootObject::Current();
}

float NetGameHostSeam::frameStep() const
{
    return CurrentFrame().fStep;
}

void NetGameHostSeam::showNetRespawnScreen()
{
    if (!Gui::Framework::exists())
        return;
    // The end of the network load may have put it up already (the match's
    // start ends the load, then shows it): it opens once.
    Gui::Framework& framework = Gui::Framework::getInstance();
    // Existing is not enough: the screen counts as open only when it is created and its root is
    // among the framework's roots.
    const Gui::NetRespawn* pScreen = framework.getNetRespawn();
    if (pScreen && pScreen->isCreated() && framework.isRoot(pScreen->getRoot().Get()))
        return;
    framework.showNetRespawnScreen();
}

StringA NetGameHostSeam::missionTitle(int32_t nMissionId) const
{
    if (!Gui::Framework::exists())
        return StringA();
    const Gui::NetMenu* pMenu = Gui::Framework::getInstance().getNetMenu();
    return pMenu ? pMenu->getMissionTitle(nMissionId) : StringA();
}
