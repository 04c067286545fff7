/*
 * Gives the scripts' Hud object its functions for the first-person view and for choosing what the
 * HUD serves. Each call finds the HUD context anew through the in-game screen, and does nothing or
 * returns an empty answer when there is none. The first group forwards to the first-person HUD,
 * often only in certain modes, or hands out its widgets. The functions in forms set a context,
 * switch the view where needed and finish with RefreshHud, so that the panels follow the new
 * links. Two register functions attach the groups to the script object.
 */
#include "screens/Hud1pScript.h"

#include "config/FrameValues.h"
#include "gui/Label.h"
#include "gui/SliderBar.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "screens/CommandsPanel.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/Hud1pUpdate.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/LeftPanel.h"
#include "screens/MessagesPanel.h"
#include "screens/ScreensHost.h"
#include "screens/ScriptFunction.h"
#include "screens/StaticPanel.h"
#include "screens/WeaponBinocular.h"
#include "screens/WeaponPanel.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "view/CCamera.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

Gui::Hud* Context()
{
    // Looked up on every call and not cached, since the in-game screen and its context may be
    // absent.
    Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

Gui::Hud1p* FirstPerson()
{
    Gui::Hud* pHud = Context();
    return pHud ? pHud->m_pHud1p.Get() : nullptr;
}

// The first-person HUD while the view is the station's or its binoculars'.
Gui::Hud1p* FirstPersonInModes(bool binocularToo)
{
    Gui::Hud* pHud = Context();
    if (!pHud || !pHud->m_pHud1p)
        return nullptr;
    // Modes 0 and 3 give null even though the widget exists, so a script call made in those views
    // is ignored. The binocular mode counts only when the caller asks for it.
    const int32_t mode = pHud->getMode();
    const bool inMode = mode == Gui::Hud::kFirstPerson || (binocularToo && mode == Gui::Hud::kBinocular);
    return inMode ? pHud->m_pHud1p.Get() : nullptr;
}

void PushButtonX4(bp::object)
{
    if (Gui::Hud1p* pHud = FirstPersonInModes(true))
        pHud->pushButtonX4();
}

void PushButtonX1(bp::object)
{
    if (Gui::Hud1p* pHud = FirstPersonInModes(true))
        pHud->pushButtonX1();
}

void ToggleMessagesPanel(bp::object)
{
    if (Gui::Hud1p* pHud = FirstPersonInModes(false))
        pHud->toggleMessagesPanel();
}

void SetTorpedoToList(bp::object, int32_t row, float seconds, bool marked)
{
    if (Gui::Hud1p* pHud = FirstPersonInModes(true))
        pHud->setTorpedoToList(row, seconds, marked);
}

void ToggleHud1Commands(bp::object)
{
    // Takes the HUD in any mode, unlike the toggle of the messages panel, which needs the
    // first-person mode.
    if (Gui::Hud1p* pHud = FirstPerson())
        pHud->toggleCommands();
}

void RotateCompass(bp::object, const float3& direction)
{
    // Checked before the HUD is looked up, so the arguments are tested even when there is nothing
    // to turn. The y component is passed on unchecked.
    RequireFiniteArgument(direction.x, "direction");
    RequireFiniteArgument(direction.z, "direction");
    Gui::Hud* pHud = Context();
    // Without a focus object the compass keeps its last direction.
    if (pHud && pHud->m_focus.Get())
        if (Gui::Hud1p* pFirst = FirstPersonInModes(false))
            pFirst->setCompassDirection(direction);
}

template <class Get>
bp::object WidgetOf(Get&& get)
{
    // A missing HUD passes a null widget to the wrapper. The lambdas below name Gui::Widget* as
    // their return type so that different widget classes fit this one expression.
    Gui::Hud1p* pHud = FirstPerson();
    return GuiWidgetScriptObject(pHud ? get(*pHud) : nullptr);
}

bp::object PeopleLabel(bp::object)
{
    return WidgetOf([](Gui::Hud1p& h) -> Gui::Widget* { return h.getMessagesPanel()->getCrewLabel(); });
}

bp::object RadarWidget(bp::object)
{
    return WidgetOf([](Gui::Hud1p& h) -> Gui::Widget* { return h.getLeftPanel()->getRadarLayer(); });
}

bp::object AmmoWidget(bp::object)
{
    return WidgetOf([](Gui::Hud1p& h) -> Gui::Widget* { return h.getWeaponPanel()->getAmmoWidget(); });
}

bp::object VelocityWidget(bp::object)
{
    return WidgetOf([](Gui::Hud1p& h) -> Gui::Widget* { return h.getLeftPanel()->getVelocityBox(); });
}

bp::object VelocitySlider(bp::object)
{
    return WidgetOf([](Gui::Hud1p& h) -> Gui::Widget* { return h.getLeftPanel()->getSpeedSlider(); });
}

} // namespace

namespace {
namespace forms {

using Gui::Hud;

Hud* Context()
{
    Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

CNavalObject* Vessel(const Hud& hud)
{
    return dynamic_cast<CNavalObject*>(hud.m_naval.Get());
}

// A station's view keeps the vessel's own floating label out of sight.
void HideInfoBar(const Hud& hud)
{
    // Works from the vessel link and not from the station, so the vessel's context has to be set
    // beforehand. Nothing here shows the bar again.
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
    // The context can come before the view switch because these stations open no binocular view of
    // their own. SetupWeapon needs the opposite order.
    pHud->setupContext(pStation);
    HideInfoBar(*pHud);
    pHud->changeHud(Hud::kFirstPerson);
    Gui::RefreshHud(*pHud);
}

void Update(const bp::object&)
{
    if (Hud* pHud = Context())
        Gui::RefreshHud(*pHud);
}

void SetupVessel(const bp::object&, CNavalObject* pVessel)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    // The vessel's info bar is left alone here; only the station setups hide it.
    pHud->setupContext(pVessel);
    pHud->changeHud(Hud::kFirstPerson);
    Gui::RefreshHud(*pHud);
}

void SetupFree(const bp::object&)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    // Drops the vessel link and hides both HUD widgets, but the mode stays what it was. Either
    // widget may be null, hence the test in the loop.
    pHud->setupFreeContext();
    for (Gui::Widget* pWidget : {static_cast<Gui::Widget*>(pHud->m_pHud1p.Get()),
                                 static_cast<Gui::Widget*>(pHud->m_pHud3p.Get())})
        if (pWidget)
            pWidget->hide();
    Gui::RefreshHud(*pHud);
}

void SetupTactic(const bp::object&, CNavalObject* pVessel)
{
    if (Hud* pHud = Context()) {
        // Changes the links only: the current view stays, and the refresh brings its panels up to
        // date.
        pHud->setupTacticContext(pVessel);
        Gui::RefreshHud(*pHud);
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
    Gui::RefreshHud(*pHud);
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
    // The vessel comes from the link set by an earlier call, not from the cabin. With no vessel,
    // or one of binocular kind 0, the cabin gets the ordinary first-person view.
    CNavalObject* pVessel = Vessel(*pHud);
    if (pVessel && pVessel->GetNavalBinocularType() != 0) {
        // The vessel is passed as the target so that openBinocularFor can read its kind: a vessel
        // of kind 3 opens the rangefinder. Going through changeHud and not enableBinocular leaves
        // the saved mode untouched, so this entry records no mode for disableBinocular to return
        // to.
        pHud->changeHud(Hud::kBinocular, pVessel);
        // The cast also covers a frame without a camera, in which case the reset is skipped.
        if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
            pCamera->ResetPolicyDirections();
    } else {
        pHud->changeHud(Hud::kFirstPerson);
    }
    Gui::RefreshHud(*pHud);
}

void SetupNothing(const bp::object&)
{
    if (Hud* pHud = Context()) {
        // Clears only the focus. The vessel and station links stay, and so does the view.
        pHud->setupContext();
        Gui::RefreshHud(*pHud);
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
    // A script asking while there is no in-game screen gets false, not an error.
    return pHud && pHud->isHudVisible();
}

// Unlike "changeHud", also while another screen stands in front.
void HideHud(const bp::object&)
{
    if (Hud* pHud = Context())
        pHud->changeHud(Hud::kNoHud);
}

void UpdateBinocularFocus(const bp::object&, CAbstractInteractiveObject* pObject)
{
    if (Hud* pHud = Context())
        pHud->updateBinocularFocus(pObject);
}

} // namespace forms
} // namespace

void RegisterHudContextScript(bp::object& hud)
{
    using namespace forms;
    using hudscript::Add;
    Add(hud, "update", &Update);
    // Six functions share the name setupContext and differ only in what they take: a vessel, a
    // weapon, a torpedo sight, a cabin, a searchlight or nothing. A new kind of station needs its
    // own function and its own line here.
    Add(hud, "setupContext", &SetupVessel);
    Add(hud, "setupFreeContext", &SetupFree);
    Add(hud, "setupTacticContext", &SetupTactic);
    Add(hud, "setupContext", &SetupWeapon);
    Add(hud, "setupContext", &SetupSight);
    Add(hud, "setupContext", &SetupCabin);
    Add(hud, "setupContext", &SetupNothing);
    Add(hud, "setupContext", &SetupSearchlight);
    Add(hud, "setSpeed", &SetSpeed);
    Add(hud, "hideHud", &HideHud);
    Add(hud, "isHudVisible", &IsHudVisible);
    Add(hud, "updateBinocularFocus", &UpdateBinocularFocus);
}

void RegisterHud1pScript()
{
    using hudscript::Add;
    // The current scope must already have a Hud attribute, because Boost.Python raises an error
    // when the lookup fails. This has to run after that object is created.
    bp::object hud = bp::scope().attr("Hud");
    Add(hud, "pushButtonX4", &PushButtonX4);
    Add(hud, "pushButtonX1", &PushButtonX1);
    Add(hud, "toggleMessagesPanel", &ToggleMessagesPanel);
    Add(hud, "setTorpedoToList", &SetTorpedoToList);
    Add(hud, "toggleHud1Commands", &ToggleHud1Commands);
    Add(hud, "rotateCompass", &RotateCompass);
    Add(hud, "getPeopleLabelHud1", &PeopleLabel);
    Add(hud, "getRadarWidget", &RadarWidget);
    Add(hud, "getAmmoWidget", &AmmoWidget);
    Add(hud, "getVelocityWidget", &VelocityWidget);
    Add(hud, "getVelocitySlider", &VelocitySlider);
}
