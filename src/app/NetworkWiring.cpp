/*
 * Connects the network system to the rest of the program. The constructor subscribes to the
 * system's signals, Register publishes the adapters through process-wide pointers, and Unregister
 * clears them again in reverse order. Those pointers lead into this object, so Unregister has to
 * run before it is destroyed.
 */
#include "app/NetworkWiring.h"

#include "app/NavalServicesSeam.h"
#include "app/seams/ClientSeams.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "menu/ClientLink.h"
#include "menu/Framework.h"
#include "menu/NetMenu.h"
#include "net/CommonNetMode.h"
#include "net/TeamDeathmatch.h"

namespace {

constexpr const char* kNetworkWiringLog = "GAMERELEASE\\NetworkWiring";

// A game left for the menu: the menu mission loads next frame and the
// network menu is shown.
void ReturnToNetworkMenu()
{
    // Without loaded start parameters no mission is requested, but the network menu is still set
    // up.
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (Gui::ClientLink* pLink = Gui::Framework::clientLink(); pLink && pParams)
        pLink->loadNextFrame(pParams->menu_mission_holder);
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().setupNetMenu();
}

} // namespace

NetworkWiring::NetworkWiring()
{
    m_returnToMenu = m_system.signalReturnToMenu.connect(&ReturnToNetworkMenu);
    m_notice = m_system.signalNotice.connect([](const StringA& sText) {
        // The text is passed as an argument, not as the format, so a percent sign in a notice is
        // harmless.
        Logger::Instance().Log(Logger::Notice, kNetworkWiringLog, __LINE__, "%s", sText.c_str());
        // Shown in the network menu's error box the next time it opens.
        if (Gui::Framework::exists())
            if (Gui::NetMenu* pMenu = Gui::Framework::getInstance().getNetMenu())
                pMenu->setPendingMessage(sText, StringA());
    });
}

NetworkWiring::~NetworkWiring()
{
    // A sigc::connection does not disconnect when it is destroyed, so without these calls a signal
    // raised while m_system is going down would still reach the handlers.
    m_returnToMenu.disconnect();
    m_notice.disconnect();
}

void NetworkWiring::Register(NavalServicesSeam& naval)
{
    ClientSeams::SetNetwork(&m_seam);
    Net::NetGameHost::set(&m_host);
    // The free-for-all game, and the team game for every other kind.
    Net::NetGameMode::setFactory([](int nKind, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
        if (nKind != 0)
            return std::make_unique<Net::TeamDeathmatch>(system);
        return std::make_unique<Net::CommonNetMode>(system);
    });
    WeaponServices::Set(&m_weapons);
    ProjectileReplicas::Set(&m_projectiles);
    AirPlaneReplicas::Set(&m_airplanes);
    Gui::NetGameLink::set(&m_menuLink);
    Gui::NetBrowserLink::set(&m_browser);
    Gui::NetRespawnLink::set(&m_respawn);
    naval.SetNetwork(&m_system);
    // Without start parameters the system keeps the port it already has.
    if (const INITIAL_PARAMS* pParams = GetLoadedStartParameters())
        m_system.setPort(uint16_t(pParams->net_port));
}

void NetworkWiring::Unregister(NavalServicesSeam& naval)
{
    // The vessels lose the network first, while the other adapters are still registered.
    naval.SetNetwork(nullptr);
    Gui::NetRespawnLink::set(nullptr);
    Gui::NetBrowserLink::set(nullptr);
    Gui::NetGameLink::set(nullptr);
    AirPlaneReplicas::Set(nullptr);
    ProjectileReplicas::Set(nullptr);
    WeaponServices::Set(nullptr);
    Net::NetGameMode::setFactory(nullptr);
    Net::NetGameHost::set(nullptr);
    ClientSeams::SetNetwork(nullptr);
}
