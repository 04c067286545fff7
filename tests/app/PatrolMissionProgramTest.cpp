// The shipped first patrol played by the real program in automatic mode: its
// pilot runs the course past the rock to the debriefing of a won mission, a
// pilot sent onto the rock loses it, and the enemy seaplane shows in the sky
// above the boat early in the run.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Named one by one: in a unity build a whole namespace would follow into
// the next file.
using programtest::ExpectInOrder;
using programtest::ExpectTheDebriefingsPicture;
using programtest::kDestroyedBanner;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::SavedProfileHolding;
using programtest::ShippedStartIni;
using programtest::StarsOfTheReport;

// A tenth of a second a frame keeps the patrol's two and a half minutes of
// game time within a short run.
const char* const kPatrol =
    "-windowed -width:320 -height:240 -constantframetime:0.1 -automission:training/patrol -quitafterframe:";

std::string ShippedPatrol()
{
    return programtest::ShippedMissionScript("training/patrol.py");
}

TEST(PatrolMissionProgram, TheAutomaticPilotRunsTheCourseToAWonDebriefing)
{
    ProgramCopy folder(ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/report.bmp";
    // The course under the gun takes some 1450 frames; the rest bring up
    // the debriefing.
    ASSERT_EQ(player.Run(std::string(kPatrol) + "1700", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"training/patrol\"", "Shore base \"RockBase\": 4 parts, 1 weapons",
                        "Create island in script - 'RockBase.xml'", "Create iceberg in script - 'Iceberg.xml'",
                        "Naval created in script - 'elco\\def.xml'", "AirPlane created in script - 'Seaplane\\def.xml'",
                        "patrol: the seaplane reported the boat at ", "patrol: in reach of the base's gun at ",
                        "patrol: waypoint 1 of 4 reached", "patrol: waypoint 2 of 4 reached",
                        "patrol: waypoint 3 of 4 reached", "patrol: waypoint 4 of 4 reached",
                        ">>> Mission stat: Task completed: Reach the waypoints", "patrol: out of the gun's reach at ",
                        ">>> Mission stat: Task completed: Silence the gun or pass out of its reach",
                        "patrol: mission completed at ", ">>> Mission stat: Mission end: scrpenalty=0",
                        "Debriefing shows the report of \"First patrol\"",
                        "Debriefing plays SOUNDS/MUSIC/Victory_Theme.ogm", kDestroyedBanner});
    EXPECT_EQ(log.find("patrol: mission failed"), std::string::npos) << log;
    programtest::ExpectACleanMissionLog(log);
    EXPECT_NE(SavedProfileHolding(player, "Reach the waypoints"), "") << "the profile keeps the patrol's record";
    const int nStars = StarsOfTheReport(log);
    EXPECT_GT(nStars, 0) << "a won patrol earns stars";
    ExpectTheDebriefingsPicture(shot, nStars);
}

// The pilot's one waypoint lies on the rock's far side: the boat runs onto
// the rock's near shore on her way and the patrol ends lost, its debriefing
// playing the defeat.
TEST(PatrolMissionProgram, APilotSentOntoTheRockLosesThePatrol)
{
    std::string script = ShippedPatrol();
    const size_t at = script.find("WAYPOINTS = [");
    ASSERT_NE(at, std::string::npos);
    const size_t end = script.find("]\n", at);
    ASSERT_NE(end, std::string::npos);
    script.replace(at, end + 2 - at, "WAYPOINTS = [float3(0.0, 0.0, 100.0)]\n");
    ProgramCopy folder(ShippedStartIni(), {}, {{"training/patrol.py", script}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run(std::string(kPatrol) + "700"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"training/patrol\"", "patrol: mission failed at ",
                        ">>> Mission stat: Mission end", "Debriefing shows the report of \"First patrol\": 0 stars",
                        "Debriefing plays SOUNDS/MUSIC/Defeat_Theme.ogm", kDestroyedBanner});
    EXPECT_EQ(log.find("patrol: mission completed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Task completed: Reach the waypoints"), std::string::npos) << log;
    programtest::ExpectACleanMissionLog(log);
}

// Six seconds in, the camera behind the boat looks up the course: the
// seaplane, a speck of flat dark grey, is in the sky above the horizon,
// where neither the clouds nor the rock's smoke are that colour.
TEST(PatrolMissionProgram, TheEnemySeaplaneIsInTheSkyEarlyInThePatrol)
{
    ProgramCopy folder(ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/sky.bmp";
    ASSERT_EQ(player.Run(std::string(kPatrol) + "60", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"AirPlane created in script - 'Seaplane\\def.xml'", "patrol: the seaplane reported the boat at ",
                        kDestroyedBanner});
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    int nPlane = 0;
    for (int y = image.height * 3 / 20; y < image.height * 2 / 5; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            nPlane += r < 80 && std::abs(r - g) <= 3 && std::abs(g - b) <= 3;
        }
    EXPECT_GE(nPlane, 2) << "the seaplane's pixels in the sky";
    programtest::ExpectACleanMissionLog(log);
}

// The shipped boat without her two gun tubs: the battery's light gun lays
// on the men on a boat's deck before her hull, and the gunners in the tubs
// would draw its first shells.
std::string BoatWithoutGunTubs()
{
    std::string text = testsupport::readFile(std::filesystem::path(programtest::BuiltFolder()) /
                                             "gamedata/NAVALS/Elco/def.xml");
    for (const char* pszTub : {"mg_port.xml", "mg_starboard.xml"}) {
        const std::string component =
            std::string("\t<component>\n\t\t<clsid>weapon_socket</clsid>\n\t\t<ref>") + pszTub +
            "</ref>\n\t</component>\n";
        const size_t at = text.find(component);
        EXPECT_NE(at, std::string::npos) << pszTub;
        if (at != std::string::npos)
            text.erase(at, component.size());
    }
    return text;
}

// The player pauses the patrol the moment a shell of the shore battery
// first hits the boat: the shell's burst throws its dark smoke up over her,
// into the sky above the horizon, where nothing but the seaplane (a speck)
// is that dark a grey.
TEST(PatrolMissionProgram, TheBatterysShellBurstsOverTheBoatUnderFire)
{
    const std::string script = ShippedPatrol() + "\n\nhitSeen = False\nplayThink = think\n\n\n"
                               "def think():\n"
                               "    global hitSeen\n"
                               "    playThink()\n"
                               "    root = _common.getRoot()\n"
                               "    if not hitSeen and root is not None and boat is not None and boat.getHP() < 400.0:\n"
                               "        hitSeen = True\n"
                               "        root.pause()\n"
                               "        print('test: paused on the first hit at %.1f s' % now(), flush=True)\n";
    ProgramCopy folder(ShippedStartIni(), {}, {{"training/patrol.py", script}},
                       {{"NAVALS/Elco/def.xml", BoatWithoutGunTubs()}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/hit.bmp";
    ASSERT_EQ(player.Run(std::string(kPatrol) + "1500", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"patrol: in reach of the base's gun at ", "test: paused on the first hit at ", kDestroyedBanner});
    EXPECT_EQ(log.find("patrol: mission"), std::string::npos) << "the patrol still runs";
    programtest::ExpectACleanMissionLog(log);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    int nSmoke = 0;
    for (int y = image.height / 5; y < image.height * 2 / 5; ++y)
        for (int x = image.width / 4; x < image.width * 3 / 4; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            nSmoke += r < 120 && std::abs(r - g) <= 10 && std::abs(g - b) <= 10;
        }
    EXPECT_GE(nSmoke, 30) << "the burst's smoke over the boat";
}

} // namespace
