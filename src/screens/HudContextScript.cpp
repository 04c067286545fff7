/*
 * Gives Python scripts the functions that tell the HUD what to serve: a vessel, a weapon, a sight,
 * a cabin, a searchlight or nothing. Each call looks the HUD up afresh through the in-game screen
 * and does nothing, or answers false, when there is none. The setup functions pick the context,
 * switch the view where the form asks for it, and refresh the HUD last, so that the refresh sees
 * the finished state. Several of them share one script name, and Boost.Python picks among them by
 * the arguments.
 */
#include "screens/HudContextScript.h"

#include "config/FrameValues.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/WeaponBinocular.h"
#include "view/CCamera.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

using Gui::Hud;

// Nothing is cached between calls, so a script cannot reach a HUD that has been replaced. Null
// stands for no screen as well as for a screen without a context.
Hud* Context()
{
    Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

// Null when the HUD serves no vessel or when the object it holds is of another class.
CNavalObject* Vessel(const Hud& hud)
{
    return dynamic_cast<CNavalObject*>(hud.m_naval.Get());
}

// A station's view keeps the vessel's own floating label out of sight.
void HideInfoBar(const Hud& hud)
{
    CNavalObject* pVessel = Vessel(hud);
    auto* pBar = pVessel ? dynamic_cast<Gui::Widget*>(pVessel->GetInfoBar().Get()) : nullptr;
    if (pBar && pBar->visibleFlag())
        pBar->hide();
}

// A station of the vessel: the first-person view with the vessel's info bar
// hidden, then the refresh.
template <class Station>
void TakeStation(Station* pStation)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    // The info bar is found through the vessel the HUD holds, so the context has to be picked
    // before the bar is hidden.
    pHud->setupContext(pStation);
    HideInfoBar(*pHud);
    pHud->changeHud(Hud::kFirstPerson);
    pHud->update();
}

// The functions become attributes of the "Hud" class, so the first argument is the script's own
// object. It is not used, because the HUD comes from Context().
void Update(const bp::object&)
{
    if (Hud* pHud = Context())
        pHud->update();
}

// Unlike the station forms, this one leaves the vessel's info bar as it is.
void SetupVessel(const bp::object&, CNavalObject* pVessel)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    pHud->setupContext(pVessel);
    pHud->changeHud(Hud::kFirstPerson);
    pHud->update();
}

void SetupFree(const bp::object&)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    pHud->setupFreeContext();
    // The casts give both pointers one type, which the braced list needs. Either HUD may be
    // missing.
    for (Gui::Widget* pWidget : {static_cast<Gui::Widget*>(pHud->m_pHud1p.Get()),
                                 static_cast<Gui::Widget*>(pHud->m_pHud3p.Get())})
        if (pWidget)
            pWidget->hide();
    pHud->update();
}

// The view mode is left alone here. Only the context changes.
void SetupTactic(const bp::object&, CNavalObject* pVessel)
{
    if (Hud* pHud = Context()) {
        pHud->setupTacticContext(pVessel);
        pHud->update();
    }
}

void SetupWeapon(const bp::object&, CWeaponObject* pWeapon)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    // The view switch closes any binocular view; the weapon's own opens after.
    pHud->changeHud(Hud::kFirstPerson);
    pHud->setupContext(pWeapon);
    HideInfoBar(*pHud);
    pHud->update();
}

void SetupSight(const bp::object&, CTorpedoSight* pSight)
{
    TakeStation(pSight);
}

void SetupCabin(const bp::object&, CNavalCabin* pCabin)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    pHud->setupContext(pCabin);
    HideInfoBar(*pHud);
    CNavalObject* pVessel = Vessel(*pHud);
    // A binocular type of 0 means the vessel has no such view, and the cabin then gets the plain
    // first-person view. The same happens when the context holds no vessel.
    if (pVessel && pVessel->GetNavalBinocularType() != 0) {
        pHud->changeHud(Hud::kBinocular, pVessel);
        if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
            pCamera->ResetPolicyDirections();
    } else {
        pHud->changeHud(Hud::kFirstPerson);
    }
    pHud->update();
}

void SetupNothing(const bp::object&)
{
    if (Hud* pHud = Context()) {
        pHud->setupContext();
        pHud->update();
    }
}

void SetupSearchlight(const bp::object&, CSearchlightObject* pLight)
{
    TakeStation(pLight);
}

// The speed level from the vessel's engine setting when there is a vessel.
void SetSpeed(const bp::object&, int32_t level)
{
    if (Hud* pHud = Context())
        pHud->stepThrottle(level);
}

bool IsHudVisible(const bp::object&)
{
    const Hud* pHud = Context();
    return pHud && pHud->isHudVisible();
}

// Unlike "changeHud", also while another screen stands in front.
void HideHud(const bp::object&)
{
    if (Hud* pHud = Context())
        pHud->changeHud(Hud::kNoHud);
}

// None arrives as a null object, which hides the sight.
void UpdateBinocularFocus(const bp::object&, CAbstractInteractiveObject* pObject)
{
    if (Hud* pHud = Context())
        pHud->updateBinocularFocus(pObject);
}

template <class F>
void Add(bp::object& cls, const char* name, F f)
{
    // Boost.Python's add_to_namespace chains a function to one already there under the same name.
    // Setting a plain attribute would replace it, and only the last "setupContext" would remain.
    bp::objects::add_to_namespace(cls, name, bp::make_function(f));
}

} // namespace

void RegisterHudContextScript(bp::object& hud)
{
    Add(hud, "update", &Update);
    Add(hud, "setupContext", &SetupVessel);
    Add(hud, "setupFreeContext", &SetupFree);
    Add(hud, "setupTacticContext", &SetupTactic);
    Add(hud, "setupContext", &SetupWeapon);
    Add(hud, "setupContext", &SetupSight);
    Add(hud, "setupContext", &SetupCabin);
    Add(hud, "setupContext", &SetupNothing);
    // Boost.Python tries the form added last first, and None converts to a null pointer of any
    // class. setupContext(None) therefore arrives here with a null light, while a call without an
    // argument fits only SetupNothing. A pointer form added after this line would take None
    // instead.
    Add(hud, "setupContext", &SetupSearchlight);
    Add(hud, "setSpeed", &SetSpeed);
    Add(hud, "hideHud", &HideHud);
    Add(hud, "isHudVisible", &IsHudVisible);
    Add(hud, "updateBinocularFocus", &UpdateBinocularFocus);
}
