// The running game's mission scripts make submarines through "_submarine":
// the shipped boat is built with its bubble row, dives on the order,
// goes under and comes back up. In the same run a transport given its
// route through "pushWaypoint" steams along it.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using programtest::ExpectInOrder;
using programtest::LinesOfLevel;
using programtest::Player;
using programtest::StartIni;

// Writes a Python mission into a copy of the program folder, plays it in one run of the game and
// judges that run by its exit code and log alone. The script prints a line at each step, and the
// checks look for those lines in order, then turn the transport's printed positions into
// distances. Both sides share the exact wording, so a changed print needs the same change in the
// checks.
TEST(SubmarineProgram, AMissionsSubmarineDivesAndSurfaces) {
    // The state only moves forward, so each dive line is printed once. The order to surface is
    // given in the same step that sees y below -4, and the boat counts as up only above -2.
    const std::string script =
        "import _common\nimport _environment\nimport _naval\nimport _submarine\n"
        "from _common import float2, float3\nfrom _interactive import RelationType\n"
        "_environment.set('Ocean.xml')\n"
        "ship = _naval.create('transport\\\\def.xml', RelationType.Friend)\n"
        "_common.getRoot().attach(ship)\n"
        "ship.setPosition(float3(300.0, 0.0, 0.0))\n"
        "ship.pushWaypoint(float2(300.0, 150.0))\n"
        "ship.pushWaypoint(float2(400.0, 300.0))\n"
        "ship.enableWaypointMovement(True)\n"
        "print('route: waypoints', ship.getWaypointsCount(), ship.waypointMovementEnabled(), flush=True)\n"
        "sub = _submarine.create('submarine\\\\def.xml')\n"
        "_common.getRoot().attach(sub)\n"
        "rows = [c for c in sub.getComponents() if isinstance(c, _naval.BubbleEmitter)]\n"
        "print('dive: bubble rows', len(rows), flush=True)\n"
        "state = 'floating'\nframes = 0\n\n\n"
        "def think():\n"
        "    global state, frames\n    frames += 1\n    y = sub.getPosition().y\n"
        "    if frames % 200 == 0:\n"
        "        p = ship.getPosition()\n        print('route: at %.1f %.1f' % (p.x, p.z), flush=True)\n"
        "    if state == 'floating' and frames == 20:\n"
        "        state = 'diving'\n        sub.diving()\n        print('dive: ordered', flush=True)\n"
        "    elif state == 'diving' and y < -4.0:\n"
        "        state = 'under'\n        print('dive: under', flush=True)\n        sub.emersion()\n"
        "    elif state == 'under' and y > -2.0:\n"
        "        state = 'up'\n        print('dive: surfaced', flush=True)\n";
    programtest::ProgramCopy folder(StartIni("divecheck"), {}, {{"divecheck.py", script}, {"divecheck.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    // 1200 frames of 0.05 s make 60 s of game time. A much longer run could take the transport
    // past its first waypoint, and its distance from there would grow again.
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:1200"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Naval created in script - 'transport\\def.xml'", "route: waypoints 2 True",
                        "Submarine created in script - 'submarine\\def.xml'", "dive: bubble rows 1", "dive: ordered",
                        "dive: under", "dive: surfaced", "Client destroyed"});
    // The transport closes on its first waypoint sample by sample.
    std::vector<float> distances;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        float x = 0.0f, z = 0.0f;
        // The search skips whatever stands before the text, and both numbers must parse. A line
        // "route: at 300.0 50.0" gives a distance of 100.
        if (const size_t at = line.find("route: at "); at != std::string::npos &&
                                                        std::sscanf(line.c_str() + at, "route: at %f %f", &x, &z) == 2)
            distances.push_back(std::hypot(x - 300.0f, z - 150.0f));
    }
    // Also keeps front() and back() below off an empty vector.
    ASSERT_GE(distances.size(), 4u) << log;
    // From 100, a next sample of 101 passes and 102 fails.
    for (size_t i = 1; i < distances.size(); ++i)
        EXPECT_LE(distances[i], distances[i - 1] + 1.0f) << "sample " << i;
    // A ship standing still would pass the loop above, but not this.
    EXPECT_LT(distances.back(), distances.front() - 20.0f);
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    // Leaving out the first letter matches both "Bubble" and "bubble".
    for (const std::string& line : LinesOfLevel(log, "Warning "))
        EXPECT_EQ(line.find("ubble"), std::string::npos) << line;
}

} // namespace
