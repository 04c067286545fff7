// The running game's debriefing: a mission that declares its tasks, meets
// one and ends won shows its report over the paused game with the mission's
// figures, its stars and its three buttons, and starts the victory theme;
// the scripts' statistics table comes up with its rows.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Named one by one: in a unity build a whole namespace would follow into
// the next file.
using programtest::ExpectInOrder;
using programtest::ExpectTheDebriefingsPicture;
using programtest::kDestroyedBanner;
using programtest::Player;
using programtest::SavedProfileHolding;
using programtest::StarsOfTheReport;
using programtest::StartIni;

// A boat of the player's and an enemy transport; half a second in, one of
// two tasks is met and the mission ends won. A second trigger a second in
// would tell that the game went on behind the report.
const char* const kWonMission =
    "import _common, _map, _naval, _trigger\n"
    "from _interactive import RelationType\n"
    "root = _common.getRoot()\n"
    "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
    "root.attach(boat)\n"
    "ship = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
    "root.attach(ship)\n"
    "ship.setPosition(_common.float3(0.0, 0.0, 300.0))\n"
    "_map.setMissionStatisticParameters(30, 1, 1)\n"
    "_map.addMissionTask('Meet the signal', 0, 50)\n"
    "_map.addMissionTask('Stay unseen', 1, 10)\n"
    "clock = _trigger.createChronometerTrigger()\n"
    "def due():\n"
    "    _map.markMissionTaskAsCompleted('Meet the signal')\n"
    "    print('ended:', _map.endMission(True), flush=True)\n"
    "clock.signalCutoff.connect(due)\n"
    "clock.run(0.5)\n"
    "later = _trigger.createChronometerTrigger()\n"
    "later.signalCutoff.connect(lambda: print('the game went on', flush=True))\n"
    "later.run(1.0)\n";

TEST(DebriefingProgram, AWonMissionShowsItsReportOverThePausedGame)
{
    programtest::ProgramCopy folder(StartIni("debriefed"), {},
                                      {{"debriefed.py", kWonMission}, {"debriefed.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/report.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:80", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {">>> Mission stat: Task completed: Meet the signal", ">>> Mission stat: Mission end: scrpenalty=0",
                        "Debriefing shows the report of ", "Debriefing plays SOUNDS/MUSIC/Victory_Theme.ogm",
                        "ended: True", kDestroyedBanner});
    EXPECT_EQ(log.find("the game went on"), std::string::npos) << "the report pauses the game";
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_NE(SavedProfileHolding(player, "Meet the signal"), "") << "the report reads the profile's record";
    const int nStars = StarsOfTheReport(log);
    EXPECT_GT(nStars, 0) << "a won mission earns stars";
    ExpectTheDebriefingsPicture(shot, nStars);
}

// The scripts' statistics table through the HUD: its rows, and Close alone.
TEST(DebriefingProgram, TheScriptsStatisticsTableShowsItsRows)
{
    const std::string script =
        "import _common, _hud, _trigger\n"
        "clock = _trigger.createChronometerTrigger()\n"
        "def due():\n"
        "    hud = _hud.getHud()\n"
        "    hud.showStat2()\n"
        "    print('table shown:', hud.exitMissionWindowVisible(), flush=True)\n"
        "clock.signalCutoff.connect(due)\n"
        "clock.run(0.5)\n";
    programtest::ProgramCopy folder(StartIni("tabled"), {}, {{"tabled.py", script}, {"tabled.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:40"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Debriefing shows the statistics table", "table shown: 1", kDestroyedBanner});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

} // namespace
