/*
 * Passes the calls of the client and the scheduler on to the network system it was given, and
 * turns that system's role and game mode into plain answers. Nothing is cached, so an answer holds
 * just for the moment of the call. Calls meant for the game mode are dropped while there is none.
 */
#include "app/NetworkSystemSeam.h"

#include "net/CommonNetMode.h"
#include "net/NetSystem.h"

int32_t NetworkSystemSeam::GetConnectionState() const
{
    const bool bGame = m_system.isClient() || m_system.isAuthority();
    return bGame ? kJoining : 0;
}

bool NetworkSystemSeam::IsInGame() const
{
    if (m_system.isAuthority())
        return true;
    // A client can exist before its game mode does, so the mode is tested before it is asked.
    return m_system.isClient() && m_system.getGameMode() && m_system.getGameMode()->isInGame();
}

bool NetworkSystemSeam::HasPeer() const
{
    return m_system.getPeer() && m_system.getPeer()->IsActive();
}

bool NetworkSystemSeam::HasGameMode() const
{
    return m_system.getGameMode() != nullptr;
}

void NetworkSystemSeam::Update()
{
    m_system.update();
}

void NetworkSystemSeam::GameModeStep()
{
    if (Net::NetGameMode* pMode = m_system.getGameMode())
        pMode->joinStep();
}

void NetworkSystemSeam::LeaveGame(int32_t nFlag)
{
    m_system.leaveGame(nFlag != 0);
}

void NetworkSystemSeam::Disconnect(int32_t nFlag)
{
    m_system.disconnect(nFlag != 0);
}

void NetworkSystemSeam::ClearSwitchFlag()
{
    // The flag goes down first, so the mode's handler already finds it cleared.
    m_system.setSwitchFlag(false);
    if (Net::NetGameMode* pMode = m_system.getGameMode())
        pMode->onSwitchCleared();
}

void NetworkSystemSeam::SetSwitchFlag()
{
    m_system.setSwitchFlag(true);
}

void NetworkSystemSeam::CompleteJoinLoad()
{
    if (Net::NetGameMode* pMode = m_system.getGameMode())
        pMode->completeJoinLoad();
}

void NetworkSystemSeam::RespawnOnClick()
{
    // The cast gives null both without a mode and for a mode that is no CommonNetMode.
    if (auto* pMode = dynamic_cast<Net::CommonNetMode*>(m_system.getGameMode()))
        pMode->respawnOnClick();
}

void NetworkSystemSeam::OpenGameMenu()
{
    if (auto* pMode = dynamic_cast<Net::CommonNetMode*>(m_system.getGameMode()))
        pMode->openGameMenu();
}
