/*
 * Passes the menus' questions and leave requests to the network system, counting a game as running
 * for client and authority alike.
 */
#include "app/NetGameLinkSeam.h"

#include "net/NetSystem.h"

bool NetGameLinkSeam::isActive() const
{
    return !m_system.isIdle();
}

bool NetGameLinkSeam::isGameRunning() const
{
    return m_system.isClient() || m_system.isAuthority();
}

void NetGameLinkSeam::leaveGame(bool bNotify)
{
    m_system.leaveGame(bNotify);
}

void NetGameLinkSeam::disconnect(bool bNotify)
{
    m_system.disconnect(bNotify);
}
