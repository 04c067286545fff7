/*
 * Records which view the player has and which objects it serves, and moves shared widgets between
 * the views. Each setupContext overload that takes an object stores it in its own link and in
 * m_focus, and the context queries later compare the two. changeHud does the switch: it swaps the
 * HUD widgets, closes the binocular view, hands over the map or the weapon row and then announces
 * the mode. enableBinocular and disableBinocular wrap it with a saved mode to return to. The
 * static panel belongs to the third-person HUD, so the steps that need it are skipped without that
 * HUD.
 */
#include "screens/Hud.h"

#include "core/Logger.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "screens/Hud1p.h"
#include "screens/LeftPanel.h"
#include "screens/WeaponPanel.h"
#include "screens/Hud3p.h"
#include "screens/SidePanel.h"
#include "screens/SidePanelController.h"
#include "screens/StaticPanel.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/ScreensHost.h"
#include "screens/WeaponBinocular.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"

namespace Gui {

namespace {

constexpr const char* kHudLog = "GUI/screens/hud";
// The HUD widgets lie over the scene and under the screen's messages.
constexpr float kHudLayer = 1.0f;

} // namespace

RefPtr<Hud> Hud::create(IngameScreen* pScreen)
{
    return RefPtr<Hud>(new Hud(pScreen));
}

Hud::Hud(IngameScreen* pScreen) : m_pScreen(pScreen)
{
    connectTeardown();
}

Hud::~Hud()
{
    // The slot is a static function, which sigc::trackable does not watch, so it has to be cut by
    // hand or it would stay connected after this object is gone.
    m_teardown.disconnect();
}

void Hud::connectTeardown()
{
    if (sigc::signal<void()>* pTeardown = ScreensHost::framework().missionTeardownSignal())
        m_teardown = pTeardown->connect(&Hud::clearMessageLog);
}

void Hud::setHuds(Hud1p* pHud1p, Hud3p* pHud3p)
{
    m_pHud1p = pHud1p;
    m_pHud3p = pHud3p;
}

StaticPanel* Hud::getStaticPanel() const
{
    return m_pHud3p ? m_pHud3p->getStaticPanel().Get() : nullptr;
}

SidePanelController* Hud::getSidePanelController() const
{
    return m_pHud3p ? m_pHud3p->getSidePanelController().Get() : nullptr;
}

SidePanel* Hud::getSidePanel() const
{
    return m_pHud3p ? m_pHud3p->getSidePanel().Get() : nullptr;
}

void Hud::setWeaponKinds(int32_t nMain, int32_t nSecond)
{
    // Kinds requested before setHuds has supplied the first-person HUD are dropped, not kept for
    // later.
    if (!m_pHud1p)
        return;
    m_pHud1p->setWeaponKind(nMain);
    m_pHud1p->setSecondWeaponKind(nSecond);
}

CNavalObject* Hud::naval() const
{
    return dynamic_cast<CNavalObject*>(m_naval.Get());
}

// ---------------------------------------------------------------------------
// The links

void Hud::setupContext()
{
    m_focus.Reset();
}

void Hud::setupContext(CNavalObject* pNaval)
{
    m_naval.Reset(pNaval);
    m_focus.Reset(pNaval);
    setWeaponKinds(WeaponPanel::kNothing, WeaponPanel::kNothing);
}

void Hud::setupContext(CWeaponObject* pWeapon)
{
    m_weapon.Reset(pWeapon);
    m_focus.Reset(pWeapon);
    setWeaponKinds(pWeapon && pWeapon->isLightGun() ? WeaponPanel::kLightGun : WeaponPanel::kHeavyGun,
                   WeaponPanel::kNothing);
    if (pWeapon && WeaponBinocularKind(*pWeapon) != kBinocularClosed)
        setupBinocularView(WeaponBinocularKind(*pWeapon));
}

void Hud::setupContext(CNavalCabin* pCabin)
{
    // The vessel link stays as it was. isCabinContext needs both links, so the vessel has to be
    // set up before its cabin.
    m_cabin.Reset(pCabin);
    m_focus.Reset(pCabin);
    setWeaponKinds(WeaponPanel::kSmoke, WeaponPanel::kBombs);
}

void Hud::setupContext(CTorpedoSight* pSight)
{
    m_torpedoSight.Reset(pSight);
    m_focus.Reset(pSight);
    setWeaponKinds(WeaponPanel::kTorpedoes, WeaponPanel::kNothing);
}

void Hud::setupContext(CSearchlightObject* pSearchlight)
{
    m_searchlight.Reset(pSearchlight);
    m_focus.Reset(pSearchlight);
    setWeaponKinds(WeaponPanel::kSearchlight, WeaponPanel::kNothing);
}

void Hud::setupTacticContext(CNavalObject* pNaval)
{
    m_naval.Reset(pNaval);
    m_focus.Reset(pNaval);
}

void Hud::setupFreeContext()
{
    // The focus is kept. If it was the vessel, isLookAtNavalContext now fails because the vessel
    // link is null.
    m_naval.Reset();
}

// ---------------------------------------------------------------------------
// Queries

bool Hud::isHudVisible() const
{
    // Asks the widgets and not m_nMode, because the two can differ: swapHudChild leaves both
    // widgets alone in mode 0.
    return (m_pHud1p && m_pHud1p->visibleFlag()) || (m_pHud3p && m_pHud3p->visibleFlag());
}

bool Hud::isLookAtNavalContext() const
{
    // The first test keeps two null links from counting as a match.
    return m_focus.Get() && m_focus.Get() == m_naval.Get();
}

bool Hud::isCabinContext() const
{
    return m_naval.Get() && m_focus.Get() && m_focus.Get() == m_cabin.Get();
}

bool Hud::isTorpedoSightContext() const
{
    return m_naval.Get() && m_focus.Get() && m_focus.Get() == m_torpedoSight.Get();
}

bool Hud::isWeaponContext() const
{
    return m_focus.Get() && m_focus.Get() == m_weapon.Get();
}

void Hud::pressRepair(int32_t nKind)
{
    if (CNavalObject* pNaval = naval())
        StaticPanel::toggleRepair(*pNaval, nKind);
}

void Hud::stepThrottle(int32_t nStep)
{
    StaticPanel* pPanel = getStaticPanel();
    if (!pPanel)
        return;
    if (CNavalObject* pNaval = naval()) {
        const float fStart = pNaval->GetSpeed();
        pPanel->stepThrottle(&fStart, nStep);
    } else {
        pPanel->stepThrottle(nullptr, nStep);
    }
}

// ---------------------------------------------------------------------------
// The view switch

void Hud::changeHud(int32_t nMode, CAbstract3DObject* pTarget)
{
    if (nMode < kNoHud || nMode > kThirdPerson) {
        Logger::Instance().Log(Logger::Error, kHudLog, __LINE__, "No HUD mode %d", nMode);
        return;
    }
    // m_nMode keeps the old mode until the end of the method, since the tests below compare it
    // with nMode to tell entering a view from leaving it.
    m_nPrevMode = m_nMode;
    StaticPanel* pPanel = getStaticPanel();
    if (pPanel)
        pPanel->setMapMaximised(true);
    if (Map* pMap = m_pScreen ? m_pScreen->getMap() : nullptr)
        pMap->setRepresentation(nMode == kThirdPerson ? Representation::kMap : Representation::kRadar);
    swapHudChild(nMode);

    setupBinocularView(kBinocularClosed);
    // Leaving the binocular view undoes openBinocularFor, which had moved the weapon row from the
    // static panel to the screen.
    if (nMode != kBinocular && m_nMode == kBinocular) {
        setupBinocularView(kBinocularClosed);
        if (pPanel)
            pPanel->placeWeaponRow();
    }

    if (nMode == kFirstPerson) {
        lendMapToFirstPerson();
    } else if (nMode == kBinocular && m_nMode != kBinocular) {
        openBinocularFor(pTarget);
    } else if (nMode == kThirdPerson && pPanel && pPanel->m_pMap) {
        // The left panel has to let go of the map before it is unparented and put back into the
        // static panel's frame.
        if (m_pHud1p)
            m_pHud1p->getLeftPanel()->detachMap();
        pPanel->m_pMap->unparent();
        pPanel->placeMapInFrame();
    }

    // Set before the signal, so that handlers asking for the mode get the new one.
    m_nMode = nMode;
    if (pPanel)
        pPanel->signalModeChanged.emit(nMode);
}

void Hud::swapHudChild(int32_t nMode)
{
    if (!m_pScreen)
        return;
    Widget* pOut = nullptr;
    Widget* pIn = nullptr;
    if (nMode == kThirdPerson) {
        pOut = m_pHud1p.Get();
        pIn = m_pHud3p.Get();
    } else if (nMode == kFirstPerson) {
        pOut = m_pHud3p.Get();
        pIn = m_pHud1p.Get();
    } else {
        // No HUD and the binocular view swap nothing, so the widget of the earlier view remains
        // the screen's child.
        return;
    }
    // The RefPtr members keep a detached HUD alive for the next swap.
    if (pOut)
        pOut->unparent();
    // Switching to the mode already shown must not add the same child twice.
    if (pIn && pIn->parentContainer() != m_pScreen)
        m_pScreen->addChildAnchored(pIn, _PIVOT::TopLeft, kHudLayer, false);
}

void Hud::lendMapToFirstPerson()
{
    // The map leaves the static panel's view for the left panel's radar.
    if (StaticPanel* pPanel = getStaticPanel())
        pPanel->restoreMapView();
    if (m_pHud1p)
        m_pHud1p->getLeftPanel()->attachMap();
}

void Hud::openBinocularFor(CAbstract3DObject* pTarget)
{
    if (!m_pScreen)
        return;
    IngameScreen::BinocularView& view = m_pScreen->binocular();
    view.target.Reset(pTarget);
    const auto* pNaval = dynamic_cast<const CNavalObject*>(pTarget);
    // A target that is null, no vessel, or a vessel of kind 0 falls back to plain binoculars. A
    // vessel of kind 3 gets 3, while a null target gives 0 and so opens kind 1.
    const int32_t nType = pNaval ? pNaval->GetNavalBinocularType() : kBinocularClosed;
    setupBinocularView(nType != kBinocularClosed ? nType : kBinoculars);
    view.activeWeaponMark->hide();
    if (StaticPanel* pPanel = getStaticPanel(); pPanel && pPanel->m_pWeaponRow) {
        pPanel->m_pWeaponRow->unparent();
        m_pScreen->addChildAnchored(pPanel->m_pWeaponRow.Get(), _PIVOT::TopCenter, kHudLayer, true);
        pPanel->m_pWeaponRow->show();
    }
    selectWeaponButton(kKeepWeapon);
}

void Hud::enableBinocular(CAbstract3DObject* pTarget)
{
    // Refusing a second entry keeps savedMode from being overwritten with the binocular mode
    // itself, which would leave no way back. From mode 1, savedMode becomes 1 and the mode 2;
    // disableBinocular then returns to 1.
    if (m_nMode == kBinocular || !m_pScreen)
        return;
    m_pScreen->binocular().savedMode = m_nMode;
    changeHud(kBinocular, pTarget);
}

void Hud::disableBinocular()
{
    if (m_nMode != kBinocular || !m_pScreen)
        return;
    IngameScreen::BinocularView& view = m_pScreen->binocular();
    // Code that enters through changeHud directly saves no mode, so there may be nothing to return
    // to.
    if (view.savedMode == kNoSavedMode)
        return;
    // Copied first because view is a reference, and the reset on the next line would overwrite the
    // value.
    const int32_t nBack = view.savedMode;
    view.savedMode = kNoSavedMode;
    changeHud(nBack, nullptr);
}

} // namespace Gui
