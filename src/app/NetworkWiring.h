/*
 * Owns the network system together with the adapters built on it, so that they share one lifetime.
 * Create it, call Register, and call Unregister with the same naval services before destroying it.
 */
#pragma once
#include "app/AirPlaneReplicasSeam.h"
#include "app/NetBrowserSeam.h"
#include "app/NetGameHostSeam.h"
#include "app/NetGameLinkSeam.h"
#include "app/NetRespawnSeam.h"
#include "app/NetworkSystemSeam.h"
#include "app/ProjectileReplicasSeam.h"
#include "app/WeaponServicesSeam.h"
#include "net/NetSystem.h"

#include <sigc++/connection.h>

class NavalServicesSeam;

// The program's network system and the adapters through which the client,
// the scheduler, the weapons, the vessels and the menus reach it.
class NetworkWiring {
public:
    NetworkWiring();
    ~NetworkWiring();
    // Register hands out the addresses of members, and the adapters refer to m_system, so a copy
    // would be tied to the original's system.
    NetworkWiring(const NetworkWiring&) = delete;
    NetworkWiring& operator=(const NetworkWiring&) = delete;

    void Register(NavalServicesSeam& naval);
    void Unregister(NavalServicesSeam& naval);
    Net::NetSystem& System() noexcept { return m_system; }
    NetBrowserSeam& Browser() noexcept { return m_browser; }
    ProjectileReplicasSeam& Projectiles() noexcept { return m_projectiles; }
    AirPlaneReplicasSeam& AirPlanes() noexcept { return m_airplanes; }

private:
    // Declared first: the adapters below bind to it when they are constructed and are destroyed
    // before it.
    Net::NetSystem m_system;
    NetworkSystemSeam m_seam{m_system};
    WeaponServicesSeam m_weapons{m_system};
    ProjectileReplicasSeam m_projectiles{m_system};
    AirPlaneReplicasSeam m_airplanes{m_system};
    NetGameLinkSeam m_menuLink{m_system};
    NetBrowserSeam m_browser{m_system};
    NetRespawnSeam m_respawn{m_system};
    NetGameHostSeam m_host;
    sigc::connection m_returnToMenu;
    sigc::connection m_notice;
};
