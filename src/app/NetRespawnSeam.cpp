#include "app/NetRespawnSeam.h"

#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetSession.h"
#include "net/NetSystem.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "view/CCamera.h"

namespace {

// Where the camera looks from over the own vessel when the screen closes.
constexpr float3 kOwnNavalOffset{0.0f, 0.0f, 1.0f};

} // namespace

Net::CommonNetMode* NetRespawnSeam::mode() const
{
    return dynamic_cast<Net::CommonNetMode*>(m_system.getGameMode());
}

bool NetRespawnSeam::isActive() const
{
    return !m_system.isIdle();
}

const void* NetRespawnSeam::gameMode() const
{
    return m_system.getGameMode();
}

int32_t NetRespawnSeam::modeKind() const
{
    const Net::CommonNetMode* pMode = mode();
    return pMode ? pMode->getModeKind() : 0;
}

std::vector<StringA> NetRespawnSeam::navalTypeNames() const
{
    const Net::NetSession* pSession = m_system.getSession();
    return pSession ? pSession->navalTypes() : std::vector<StringA>();
}

std::vector<int32_t> NetRespawnSeam::navalTypeIndices(uint32_t nSide) const
{
    const Net::CommonNetMode* pMode = mode();
    return pMode ? pMode->getNavalTypeIndices(nSide) : std::vector<int32_t>();
}

bool NetRespawnSeam::localPlayer(Gui::NetRespawnPlayer& player) const
{
    Net::CommonNetMode* pMode = mode();
    const Net::NetPlayer* pOwn = pMode ? pMode->getLocalPlayer() : nullptr;
    if (!pOwn)
        return false;
    player.sName = pOwn->sName;
    player.sNavalType = pOwn->sNavalType;
    player.bHasShip = pOwn->pNaval != nullptr;
    player.bDead = pOwn->bDead;
    return true;
}

void NetRespawnSeam::setNavalType(int32_t nKind, const StringA& sValue)
{
    if (Net::CommonNetMode* pMode = mode())
        pMode->setNavalType(nKind, sValue);
}

void NetRespawnSeam::fillStatTable(Gui::TableBox& table)
{
    if (Net::CommonNetMode* pMode = mode())
        pMode->fillStatTable(table);
}

sigc::connection NetRespawnSeam::connectPlayersChanged(const sigc::slot<void()>& slot)
{
    Net::CommonNetMode* pMode = mode();
    return pMode ? pMode->signalPlayersChanged.connect(slot) : sigc::connection();
}

void NetRespawnSeam::showNavalPreview(const StringA& sType, const float3& vcAt, bool bCut)
{
    if (Net::CommonNetMode* pMode = mode())
        pMode->showNavalPreview(sType, &vcAt, bCut);
}

void NetRespawnSeam::releaseNavalPreview()
{
    if (Net::CommonNetMode* pMode = mode())
        pMode->releaseNavalPreview();
}

void NetRespawnSeam::focusOwnNaval()
{
    Net::CommonNetMode* pMode = mode();
    const Net::NetPlayer* pOwn = pMode ? pMode->getLocalPlayer() : nullptr;
    if (!pOwn || !pOwn->pNaval)
        return;
    // The camera follows the own vessel. No script is asked to move the
    // focus on: the game's scripts have no such function, and the vessel's
    // spawn text has already made it the one the camera and the player hold.
    if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
        pCamera->SetFreeLockOnPolicy(pOwn->pNaval, kOwnNavalOffset, 0.0f);
    // The first-person HUD the respawn switched to serves the own vessel:
    // the mission's per-frame HUD update fills its panels from it.
    if (Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen())
        if (Gui::Hud* pHud = pScreen->getContext())
            pHud->setupContext(pOwn->pNaval);
}

void NetRespawnSeam::focusNoNaval()
{
    if (Net::CommonNetMode* pMode = mode())
        pMode->focusCameraOnNaval(float3{}, nullptr, 0);
}

void NetRespawnSeam::leaveGame()
{
    m_system.leaveGame(false);
}
