/*
 * Gives Python scripts their calls on the in-game screen, its text messages and its HUD through
 * Boost.Python. The two handle structs keep no GUI pointers: TextMessageHandle stores an id and
 * HudHandle stores nothing. A script call lands in a static function, which checks its float
 * arguments where it has such checks, looks up the screen or HUD through Screen() or Context(),
 * and forwards the call. A missing object ends in a no-op, zero, false or None.
 * RegisterIngameScreenScript binds the classes and functions into the Boost.Python scope that is
 * current when it runs.
 */
#include "screens/IngameScreenScript.h"

#include "config/GameOptions.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "screens/DebriefingScript.h"
#include "screens/CommandsPanel.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/GroupsScript.h"
#include "screens/Hud1pScript.h"
#include "screens/IngameScreen.h"
#include "gui/ToggleButton.h"
#include "screens/HelpDlg.h"
#include "screens/ReelScreen.h"
#include "screens/SidePanelController.h"
#include "screens/ScreensHost.h"
#include "screens/TextMessage.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "world/CAbstract3DObject.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// The weapon requests "toggleWeaponPanelButton" takes: a weapon type, or
// the next or the previous weapon.
enum class WeaponType : int32_t {
    // Boost.Python enum values derive from Python's int, so a script can pass WeaponType.FlakGun,
    // which is 2, where ToggleWeaponPanelButton takes an int32_t.
    LightGun = 1,
    FlakGun = 2,
    HeavyGun = 3,
    // Taken from the HUD's own constants, so the script values follow if those change.
    NextGun = Gui::Hud::kNextWeapon,
    PrevGun = Gui::Hud::kPrevWeapon,
};

// May return null. Callers fetch the pointer anew in each call, test it, and do not store it.
Gui::IngameScreen* Screen()
{
    return Gui::ScreensHost::framework().ingameScreen();
}

// Callers run this before they look up the screen, so a script's point is checked even when there
// is no screen to use it.
void RequireFinitePoint(const float2& point, const char* pszName)
{
    RequireFiniteArgument(point.x, pszName);
    RequireFiniteArgument(point.y, pszName);
}

// A script's text message: its id only. The screen deletes messages when
// they run out or are cleared; a handle whose message has gone finds
// nothing and does nothing.
struct TextMessageHandle {
    uint32_t id = 0;

    // Null has two causes, no in-game screen or a screen that no longer knows the id, and callers
    // treat both alike.
    Gui::TextMessage* Find() const
    {
        Gui::IngameScreen* pScreen = Screen();
        return pScreen ? pScreen->findMessage(id) : nullptr;
    }
    // Runs the call at once on the live message, or not at all. The lambdas below capture their
    // arguments by reference, which holds only because the call is not kept for later.
    template <class Call>
    void With(Call&& call) const
    {
        if (Gui::TextMessage* pMessage = Find())
            call(*pMessage);
    }

    // Boost.Python passes the script's self as the first argument, which is how these static
    // functions serve as methods of "TextMessage".
    static void SetPosition(TextMessageHandle& h, const float2& position, bool centred)
    {
        RequireFinitePoint(position, "position");
        h.With([&](Gui::TextMessage& m) { m.setPosition(position, centred); });
    }
    static void SetColor(TextMessageHandle& h, uint32_t color)
    {
        h.With([&](Gui::TextMessage& m) { m.setColor(color); });
    }
    static void SetStyle(TextMessageHandle& h, const Gui::TextMessageStyle& style)
    {
        RequireFinitePoint(style.position, "position");
        h.With([&](Gui::TextMessage& m) { m.setStyle(style); });
    }
    static void SetFont(TextMessageHandle& h, const StringA& font)
    {
        h.With([&](Gui::TextMessage& m) { m.setFont(font); });
    }
    static void SetText(TextMessageHandle& h, const StringA& text)
    {
        h.With([&](Gui::TextMessage& m) { m.setText(text.c_str()); });
    }
    static void SetTime(TextMessageHandle& h, float seconds)
    {
        h.With([&](Gui::TextMessage& m) { m.setTime(seconds); });
    }
    static void Clear(TextMessageHandle& h)
    {
        h.With([](Gui::TextMessage& m) { m.clear(); });
    }
    // Goes to the screen with the id instead of through With(). The handle keeps its id
    // afterwards, so later calls on it still look that id up.
    static void Release(TextMessageHandle& h)
    {
        if (Gui::IngameScreen* pScreen = Screen())
            pScreen->releaseMessage(h.id);
    }
};

// Only the id is copied into the Python object, so a script that holds the handle does not keep
// the message alive.
bp::object HandleOf(Gui::TextMessage& message)
{
    return bp::object(TextMessageHandle{message.id()});
}

// An empty bp::object is Python's None, so scripts get None when there is no in-game screen. The
// other create functions do the same.
bp::object CreateEmptyMessage()
{
    Gui::IngameScreen* pScreen = Screen();
    return pScreen ? HandleOf(pScreen->createMessage()) : bp::object();
}

bp::object CreateMessageAt(const StringA& text)
{
    Gui::IngameScreen* pScreen = Screen();
    return pScreen ? HandleOf(pScreen->createMessage(text)) : bp::object();
}

bp::object CreateMessage(const StringA& text, const Gui::TextMessageStyle& style)
{
    RequireFinitePoint(style.position, "position");
    Gui::IngameScreen* pScreen = Screen();
    return pScreen ? HandleOf(pScreen->createMessage(text, style)) : bp::object();
}

// Returns the same handle type as CreateMessage, so a script can change either kind of message
// with the same methods.
bp::object CreateSysMessage(const StringA& text, const Gui::TextMessageStyle& style)
{
    RequireFinitePoint(style.position, "position");
    Gui::IngameScreen* pScreen = Screen();
    return pScreen ? HandleOf(pScreen->createSysMessage(text, style)) : bp::object();
}

void ClearAllMessages()
{
    if (Gui::IngameScreen* pScreen = Screen())
        pScreen->clearAllMessages(false);
}

// The script object "Hud": it holds nothing and reaches the in-game screen
// at each call, so it never outlives what it stands for.
struct HudHandle {
    // Returns 0 without a screen. Scripts reach this function under two names, "getHudType" and
    // "getGameModeVal".
    static int32_t HudType(HudHandle&)
    {
        Gui::IngameScreen* pScreen = Screen();
        return pScreen ? pScreen->getHudMode() : 0;
    }
    static bool IsBinocular(HudHandle&)
    {
        Gui::IngameScreen* pScreen = Screen();
        return pScreen && pScreen->isBinocular();
    }
    // Returns the screen's number for the message, or 0 without a screen. ChangeMessage takes an
    // id as uint32_t and turns it back into int32_t, so a negative number would survive the round
    // trip: -1 goes out as 4294967295 and comes back as -1.
    static uint32_t ShowMessage(HudHandle&, const StringA& text, bool hints, const float2& position, float seconds,
                                bool centred, bool clearOthers, uint32_t color)
    {
        RequireFinitePoint(position, "position");
        Gui::IngameScreen* pScreen = Screen();
        return pScreen ? uint32_t(pScreen->showMessage(text, hints, position, seconds, centred, clearOthers, color))
                       : 0u;
    }
    static void ChangeMessage(HudHandle&, uint32_t id, const StringA& text, bool hints, const float2& position,
                              float seconds, bool centred, uint32_t color)
    {
        RequireFinitePoint(position, "position");
        if (Gui::IngameScreen* pScreen = Screen())
            pScreen->changeMessage(int32_t(id), text, hints, position, seconds, centred, color);
    }
    // The HUD can be missing while the screen exists, so callers must test this result even after
    // they have found a screen.
    static Gui::Hud* Context()
    {
        Gui::IngameScreen* pScreen = Screen();
        return pScreen ? pScreen->getContext() : nullptr;
    }
    // Scripts switch the view only while the in-game screen is up.
    static void ChangeHud(HudHandle&, int32_t mode, CAbstract3DObject* pTarget)
    {
        // pTarget may be null: ChangeHudOnly passes null, and Boost.Python converts None to a null
        // pointer.
        Gui::Hud* pHud = Context();
        if (pHud && Gui::ScreensHost::framework().isIngameScreenCurrent())
            pHud->changeHud(mode, pTarget);
    }
    // C++ default arguments are not visible to Boost.Python, so the form without a target is a
    // function of its own, bound under the same script name.
    static void ChangeHudOnly(HudHandle& h, int32_t mode) { ChangeHud(h, mode, nullptr); }
    // Unlike ChangeHud, this does not ask whether the in-game screen is the current one; a HUD is
    // enough.
    static void EnableBinocular(HudHandle&, CAbstract3DObject* pTarget)
    {
        if (Gui::Hud* pHud = Context())
            pHud->enableBinocular(pTarget);
    }
    static void EnableBinocularOnly(HudHandle& h) { EnableBinocular(h, nullptr); }
    static void DisableBinocular(HudHandle&)
    {
        if (Gui::Hud* pHud = Context())
            pHud->disableBinocular();
    }
    static void AddMessage(HudHandle&, const StringA& text)
    {
        if (Gui::Hud* pHud = Context())
            pHud->addMessage(text);
    }
    // The log is reached through a static function of Hud, so this works with no screen or HUD
    // present.
    static void ClearMessages(HudHandle&) { Gui::Hud::clearMessageLog(); }
    static void PauseScreen(HudHandle&)
    {
        if (Gui::Hud* pHud = Context())
            Gui::SwitchIngameScreen(*pHud, 0, 0);
    }
    // A separate test from Screen() != nullptr: the screen object may exist while another screen
    // is the current one.
    static bool IngameCurrent() { return Gui::ScreensHost::framework().isIngameScreenCurrent(); }
    static void ToggleHelp(HudHandle&)
    {
        Gui::IngameScreen* pScreen = Screen();
        if (pScreen && IngameCurrent())
            pScreen->toggleHelp();
    }
    static bool HelpWindowVisible(HudHandle&)
    {
        const Gui::IngameScreen* pScreen = Screen();
        return pScreen && IngameCurrent() && pScreen->isHelpVisible();
    }
    // The help window scrolls by its own keys.
    static void HelpWindowScroll(HudHandle&, float) {}
    // The first-person commands panel holds the function keys while shown.
    static void HelpScreen(HudHandle&)
    {
        // Three outcomes, tested in this order: a visible commands panel makes the call do
        // nothing, an open help dialog is closed, and otherwise the HUD is asked to switch.
        // Testing the panel first keeps the call from closing or opening help while the panel is
        // up.
        Gui::IngameScreen* pScreen = Screen();
        const Gui::Hud* pHud = Context();
        // Each link may be null, the HUD, its first-person part and the panel, so each is tested
        // before the next is followed.
        const Gui::CommandsPanel* pCommands = pHud && pHud->m_pHud1p ? pHud->m_pHud1p->getCommandsPanel() : nullptr;
        if (pCommands && pCommands->visibleFlag())
            return;
        if (pScreen && pScreen->getHelpDlg().visibleFlag())
            pScreen->getHelpDlg().close();
        else if (Gui::Hud* pHud = Context())
            Gui::SwitchIngameScreen(*pHud, 6, 1);
    }
    static void ToggleObjectives(HudHandle&)
    {
        // Does not ask whether the in-game screen is current, while ObjectivesWindowVisible does.
        // With another screen current, that query returns false whatever this toggle did.
        if (Gui::IngameScreen* pScreen = Screen())
            pScreen->toggleObjectives();
    }
    static bool ObjectivesWindowVisible(HudHandle&)
    {
        const Gui::IngameScreen* pScreen = Screen();
        return pScreen && IngameCurrent() && pScreen->isObjectivesVisible();
    }
    static void ObjectivesWindowScroll(HudHandle&, float amount)
    {
        RequireFiniteArgument(amount, "amount");
        if (Gui::IngameScreen* pScreen = Screen())
            pScreen->scrollObjectives(amount);
    }
    static void ToggleMaximizeMap(HudHandle&)
    {
        const Gui::Hud* pHud = Context();
        Gui::SidePanelController* pController = pHud ? pHud->getSidePanelController() : nullptr;
        if (pController && IngameCurrent())
            pController->toggleFullMap();
    }
    // Without a controller the wrapper is still called, with null, so GuiWidgetScriptObject
    // decides what the script receives.
    static bp::object GetMinimapButton(HudHandle&)
    {
        const Gui::Hud* pHud = Context();
        const Gui::SidePanelController* pController = pHud ? pHud->getSidePanelController() : nullptr;
        return GuiWidgetScriptObject(pController ? pController->getFullMapButton() : nullptr);
    }
    // The number goes to the HUD as it came: 1 to 3 for a weapon type, or one of the two step
    // values of WeaponType.
    static void ToggleWeaponPanelButton(HudHandle&, int32_t type)
    {
        if (Gui::Hud* pHud = Context())
            pHud->selectWeaponButton(type);
    }
    static bool IsLookAtNavalContext(HudHandle&)
    {
        const Gui::Hud* pHud = Context();
        return pHud && pHud->isLookAtNavalContext();
    }
    static void QueueSubtitle(HudHandle&, const StringA& text, float delay, float duration)
    {
        // The checks name the numbers by place because "queueSubtitle" is registered without
        // bp::arg names, so scripts can pass them only by position.
        RequireFiniteArgument(delay, "first");
        RequireFiniteArgument(duration, "second");
        if (Gui::IngameScreen* pScreen = Screen())
            pScreen->getReelScreen().queueSubtitle(text, delay, duration);
    }
};

// Asks for a HUD as well as a screen, else returns None. The check holds only for this moment: a
// script may keep the handle, and its later calls look the objects up again.
bp::object GetHud()
{
    Gui::IngameScreen* pScreen = Screen();
    return pScreen && pScreen->getContext() ? bp::object(HudHandle{}) : bp::object();
}

// Used with add_property so that scripts get the font as a value. def_readwrite would hand a
// class-type member to Python as a reference into the style.
StringA StyleFont(const Gui::TextMessageStyle& style)
{
    return style.font;
}

void SetStyleFont(Gui::TextMessageStyle& style, const StringA& font)
{
    style.font = font;
}

void RegisterHudClass()
{
    using H = HudHandle;
    // Default position for "showMessage" and "changeMessage". A script that calls
    // showMessage("text") gets the point (50, 50) and a time of 20.
    const float2 centre(50.0f, 50.0f);
    bp::class_<HudHandle> cls("Hud", bp::no_init);
    // The same Python class object under a general type, so the two registration functions can add
    // their methods to "Hud" before the ones below.
    bp::object hud = cls;
    RegisterHudContextScript(hud);
    RegisterHudPanelScript(hud);
    // The bp::arg defaults become Python objects while this chain runs, so the conversion of
    // float2 to Python must be registered earlier. Where a name is bound twice, Boost.Python tries
    // the later binding first and moves on if the arguments do not fit: changeHud(mode) matches
    // ChangeHudOnly, and changeHud(mode, target) falls through to ChangeHud.
    cls
        .def("getHudType", &H::HudType)
        .def("getGameModeVal", &H::HudType)
        .def("isBinocular", &H::IsBinocular)
        .def("showMessage", &H::ShowMessage,
             (bp::arg("text"), bp::arg("hints") = true, bp::arg("position") = centre, bp::arg("time") = 20.0f,
              bp::arg("centred") = true, bp::arg("clearOthers") = false, bp::arg("colour") = 0xFFFFFFFFu))
        .def("changeMessage", &H::ChangeMessage,
             (bp::arg("id"), bp::arg("text"), bp::arg("hints") = true, bp::arg("position") = centre,
              bp::arg("time") = 20.0f, bp::arg("centred") = true, bp::arg("colour") = 0xFFFFFFFFu))
        .def("queueSubtitle", &H::QueueSubtitle)
        .def("changeHud", &H::ChangeHud)
        .def("changeHud", &H::ChangeHudOnly)
        .def("enableBinocular", &H::EnableBinocular)
        .def("enableBinocular", &H::EnableBinocularOnly)
        .def("disableBinocular", &H::DisableBinocular)
        .def("addMessage", &H::AddMessage)
        .def("clearMessages", &H::ClearMessages)
        .def("pauseScreen", &H::PauseScreen)
        .def("helpScreen", &H::HelpScreen)
        .def("toggleHelp", &H::ToggleHelp)
        .def("helpWindowVisible", &H::HelpWindowVisible)
        .def("helpWindowScroll", &H::HelpWindowScroll)
        .def("toggleObjectives", &H::ToggleObjectives)
        .def("objectivesWindowVisible", &H::ObjectivesWindowVisible)
        .def("objectivesWindowScroll", &H::ObjectivesWindowScroll)
        .def("toggleMaximizeMap", &H::ToggleMaximizeMap)
        .def("getMinimapButton", &H::GetMinimapButton)
        .def("toggleWeaponPanelButton", &H::ToggleWeaponPanelButton)
        .def("isLookAtNavalContext", &H::IsLookAtNavalContext);
}

} // namespace

void RegisterIngameScreenScript()
{
    RegisterHudClass();
    RegisterDebriefingScript();
    // The number of arguments picks the overload: none, a text, or a text with a style.
    bp::def("createMessage", &CreateEmptyMessage);
    bp::def("createMessage", &CreateMessageAt);
    bp::def("createMessage", &CreateMessage);
    bp::def("createSysMessage", &CreateSysMessage);
    bp::def("clearAllMessages", &ClearAllMessages);
    // Without export_values() the names stay inside the enum, so scripts write
    // WeaponType.LightGun.
    bp::enum_<WeaponType>("WeaponType")
        .value("LightGun", WeaponType::LightGun)
        .value("FlakGun", WeaponType::FlakGun)
        .value("HeavyGun", WeaponType::HeavyGun)
        .value("NextGun", WeaponType::NextGun)
        .value("PrevGun", WeaponType::PrevGun);
    bp::enum_<CGameOptions::Level>("DifficultyLevel")
        .value("Easy", CGameOptions::kEasy)
        .value("Normal", CGameOptions::kNormal)
        .value("Hard", CGameOptions::kHard);
    // Has no bp::no_init, so scripts can construct a style themselves, fill it in and pass it to
    // "createMessage" or "setStyle".
    bp::class_<Gui::TextMessageStyle>("TextMessageStyle")
        .def_readwrite("time", &Gui::TextMessageStyle::time)
        .def_readwrite("color", &Gui::TextMessageStyle::color)
        .add_property("font", &StyleFont, &SetStyleFont)
        // Read as an object that refers into the style.
        .add_property("position",
                      bp::make_getter(&Gui::TextMessageStyle::position, bp::return_internal_reference<>()),
                      bp::make_setter(&Gui::TextMessageStyle::position))
        .def_readwrite("centerAlign", &Gui::TextMessageStyle::centerAlign);
    using T = TextMessageHandle;
    // bp::no_init keeps scripts from making a handle with an id of their own; they receive handles
    // from the create functions.
    bp::class_<TextMessageHandle>("TextMessage", bp::no_init)
        .def("setPosition", &T::SetPosition)
        .def("setColor", &T::SetColor)
        .def("setStyle", &T::SetStyle)
        .def("setFont", &T::SetFont)
        .def("setText", &T::SetText)
        .def("setTime", &T::SetTime)
        .def("clear", &T::Clear)
        .def("release", &T::Release);
    bp::def("getHud", &GetHud);
    RegisterStatisticsFunctions();
    GuiWidgetClass<Gui::IngameScreen, Gui::GenericContainer>("IngameScreen", bp::no_init);
}
