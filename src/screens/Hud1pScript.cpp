#include "screens/Hud1pScript.h"

#include "gui/Label.h"
#include "gui/SliderBar.h"
#include "screens/CommandsPanel.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/IngameScreen.h"
#include "screens/LeftPanel.h"
#include "screens/MessagesPanel.h"
#include "screens/ScreensHost.h"
#include "screens/WeaponPanel.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

Gui::Hud* Context()
{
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
    if (Gui::Hud1p* pHud = FirstPerson())
        pHud->toggleCommands();
}

void RotateCompass(bp::object, const float3& direction)
{
    RequireFiniteArgument(direction.x, "direction");
    RequireFiniteArgument(direction.z, "direction");
    Gui::Hud* pHud = Context();
    if (pHud && pHud->m_focus.Get())
        if (Gui::Hud1p* pFirst = FirstPersonInModes(false))
            pFirst->setCompassDirection(direction);
}

template <class Get>
bp::object WidgetOf(Get&& get)
{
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

template <class F>
void AddMethod(bp::object& cls, const char* name, F f)
{
    bp::objects::add_to_namespace(cls, name, bp::make_function(f));
}

} // namespace

void RegisterHud1pScript()
{
    bp::object hud = bp::scope().attr("Hud");
    AddMethod(hud, "pushButtonX4", &PushButtonX4);
    AddMethod(hud, "pushButtonX1", &PushButtonX1);
    AddMethod(hud, "toggleMessagesPanel", &ToggleMessagesPanel);
    AddMethod(hud, "setTorpedoToList", &SetTorpedoToList);
    AddMethod(hud, "toggleHud1Commands", &ToggleHud1Commands);
    AddMethod(hud, "rotateCompass", &RotateCompass);
    AddMethod(hud, "getPeopleLabelHud1", &PeopleLabel);
    AddMethod(hud, "getRadarWidget", &RadarWidget);
    AddMethod(hud, "getAmmoWidget", &AmmoWidget);
    AddMethod(hud, "getVelocityWidget", &VelocityWidget);
    AddMethod(hud, "getVelocitySlider", &VelocitySlider);
}
