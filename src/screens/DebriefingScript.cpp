/*
 * Lets the scripts drive the debriefing: they can ask for the report, fill and show the statistics
 * table, go back to the game and ask whether a window is up. Screen changes go through Switch,
 * which acts on the current Hud and does nothing without one. The module's free functions run the
 * same code as the Hud's methods.
 */
#include "screens/DebriefingScript.h"

#include "core/StringA.h"
#include "screens/ExitMission.h"
#include "screens/Hud.h"
#include "screens/HudSeams.h"
#include "screens/ScreensHost.h"
#include "screens/ScriptFunction.h"

#include <boost/python.hpp>

#include <cmath>

namespace bp = boost::python;

namespace {

// The in-game switch's kinds: the report of a won or a lost mission, the
// statistics table, and back to the game.
constexpr int32_t kReportWon = 1;
constexpr int32_t kReportLost = 2;
constexpr int32_t kStatistics = 3;
constexpr int32_t kBackToGame = 5;

void Switch(int32_t nKind)
{
    if (Gui::Hud* pHud = Gui::HudSeams::CurrentHud())
        Gui::SwitchIngameScreen(*pHud, nKind, 0);
}

// Each takes the script's Hud object first and acts on the in-game
// screen's current context, as every Hud method does.
void VictoryScreen(const bp::object&, bool bWon)
{
    Switch(bWon ? kReportWon : kReportLost);
}

void ShowStatistics(const bp::object&)
{
    Gui::ExitMission* pDebriefing = Gui::ScreensHost::framework().debriefing();
    if (!pDebriefing)
        return;
    const Gui::ScreensHost::MissionFigures figures = Gui::ScreensHost::client().missionFigures();
    // A template that can be read starts the table afresh, so rows of an earlier call don't pile
    // up. The switch waits until the last row is in.
    pDebriefing->loadTableTemplate();
    pDebriefing->addStatRow("FPS", FormatString("%.1f", double(figures.fps)));
    pDebriefing->addStatRow("Max FPS", FormatString("%.1f", double(figures.maxFps)));
    pDebriefing->addStatRow("Min FPS", FormatString("%.1f", double(figures.minFps)));
    // Converting NaN or infinity to int is undefined, so such a time counts as 0; 12.7 becomes
    // "13sec".
    const float fSeconds = std::isfinite(figures.missionSeconds) ? figures.missionSeconds : 0.0f;
    pDebriefing->addStatRow("Mission time", FormatString("%dsec", int(std::nearbyint(fSeconds))));
    pDebriefing->addStatRow("Number frames", FormatString("%d", figures.missionFrames));
    Switch(kStatistics);
}

void HideStatistics(const bp::object&)
{
    Switch(kBackToGame);
}

int ExitMissionWindowVisible(const bp::object&)
{
    Gui::ScreensHost::Framework& framework = Gui::ScreensHost::framework();
    const Gui::ExitMission* pDebriefing = framework.debriefing();
    return (pDebriefing && pDebriefing->visibleFlag()) || framework.isHelpOrPauseMenuVisible() ? 1 : 0;
}

void ExitMissionWindowScroll(const bp::object&, float) {}

} // namespace

void RegisterDebriefingScript()
{
    // The Hud class must already be in the module, or this lookup raises a Python error.
    const bp::object hud = bp::scope().attr("Hud");
    using hudscript::Add;
    Add(hud, "victoryScreen", &VictoryScreen);
    Add(hud, "showStat2", &ShowStatistics);
    Add(hud, "hideStat2", &HideStatistics);
    Add(hud, "exitMissionWindowVisible", &ExitMissionWindowVisible);
    Add(hud, "exitMissionWindowScroll", &ExitMissionWindowScroll);
}

void RegisterStatisticsFunctions()
{
    // The plus turns the lambda into a plain function pointer, whose signature Boost.Python can
    // deduce.
    bp::def("showStat", +[] { ShowStatistics(bp::object()); });
    bp::def("hideStat", +[] { HideStatistics(bp::object()); });
}
