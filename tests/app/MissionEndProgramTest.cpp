// The real program running missions that time their events with triggers,
// declare and complete their tasks and end: the game's log says so and the
// current profile keeps the record.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Named one by one: in a unity build a whole namespace would follow into
// the next file, where ProgramFolder is the program's folder.
using programtest::ExpectInOrder;
using programtest::kDestroyedBanner;
using programtest::Player;
using programtest::SavedProfileHolding;
using programtest::StartIni;

// A chronometer trigger half a second into the mission declares a task,
// completes it and ends the mission as lost with a penalty; a distance
// trigger around a vessel's place sees it once.
TEST(MissionEndProgram, ATriggeredScriptCompletesItsTaskAndEndsTheMission) {
    const std::string script =
        "import _common, _map, _naval, _trigger\n"
        "from _interactive import RelationType\n"
        "root = _common.getRoot()\n"
        "start = root.time\n"
        "vessel = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
        "root.attach(vessel)\n"
        "near = _trigger.createDistanceTrigger(vessel.getPosition())\n"
        "near.setDistance(50.0)\n"
        "near.addInteractiveObject(vessel)\n"
        "def seen(o):\n"
        "    print('distance trigger saw the transport:', o is vessel, flush=True)\n"
        "    near.release()\n"
        "near.signal.connect(seen)\n"
        "near.run(0.2)\n"
        "clock = _trigger.createChronometerTrigger()\n"
        "def due():\n"
        "    print('chronometer trigger fired after %.2f s' % (root.time - start), flush=True)\n"
        "    _map.setMissionStatisticParameters(30, 1, 0)\n"
        "    _map.addMissionTask('Wait for the signal', 0, 5)\n"
        "    _map.markMissionTaskAsCompleted('Wait for the signal')\n"
        "    print('ended:', _map.endMission(False, 2), flush=True)\n"
        "clock.signalCutoff.connect(due)\n"
        "clock.run(0.5)\n";
    programtest::ProgramCopy folder(StartIni("signalled"), {}, {{"signalled.py", script}, {"signalled.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:60"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"signalled\"", "distance trigger saw the transport: True",
                        "chronometer trigger fired after 0.5",
                        ">>> Mission stat: Task added: o=0, p=5, Wait for the signal",
                        ">>> Mission stat: Task completed: Wait for the signal",
                        ">>> Mission stat: Mission end: scrpenalty=2",
                        // The end shows the failure's debriefing with the
                        // mission's record, and pauses the game behind it.
                        "Debriefing shows the report of ", "ended: True",
                        kDestroyedBanner});
    EXPECT_EQ(log.find("distance trigger saw", log.find("distance trigger saw") + 1), std::string::npos)
        << "released in its handler, the trigger fires once";
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string saved = SavedProfileHolding(player, "Wait for the signal");
    ASSERT_FALSE(saved.empty()) << "the current profile keeps the mission's record";
    EXPECT_NE(saved.find("missionStarsPenalty"), std::string::npos) << saved;
}

} // namespace
