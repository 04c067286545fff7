// The running game's mission scripts make submarines through "_submarine":
// the shipped boat is built with its bubble row, dives on the order,
// goes under and comes back up.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::LinesOfLevel;
using programtest::Player;
using programtest::StartIni;

TEST(SubmarineProgram, AMissionsSubmarineDivesAndSurfaces) {
    const std::string script =
        "import _common\nimport _environment\nimport _naval\nimport _submarine\n"
        "_environment.set('Ocean.xml')\n"
        "sub = _submarine.create('submarine\\\\def.xml')\n"
        "_common.getRoot().attach(sub)\n"
        "rows = [c for c in sub.getComponents() if isinstance(c, _naval.BubbleEmitter)]\n"
        "print('dive: bubble rows', len(rows), flush=True)\n"
        "state = 'floating'\nframes = 0\n\n\n"
        "def think():\n"
        "    global state, frames\n    frames += 1\n    y = sub.getPosition().y\n"
        "    if state == 'floating' and frames == 20:\n"
        "        state = 'diving'\n        sub.diving()\n        print('dive: ordered', flush=True)\n"
        "    elif state == 'diving' and y < -4.0:\n"
        "        state = 'under'\n        print('dive: under', flush=True)\n        sub.emersion()\n"
        "    elif state == 'under' and y > -2.0:\n"
        "        state = 'up'\n        print('dive: surfaced', flush=True)\n";
    programtest::ProgramFolder folder(StartIni("divecheck"), {}, {{"divecheck.py", script}, {"divecheck.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:1200"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Submarine created in script - 'submarine\\def.xml'", "dive: bubble rows 1", "dive: ordered",
                        "dive: under", "dive: surfaced", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    for (const std::string& line : LinesOfLevel(log, "Warning "))
        EXPECT_EQ(line.find("ubble"), std::string::npos) << line;
}

} // namespace
