// The shipped coastal raid played by the real program in automatic mode: its
// pilot runs in under the shore guns, sinks the moored freighter and gets
// out to sea to the debriefing of a won mission; a pilot sent onto the coast
// loses it; and in play the coast's land stands on the horizon ahead of
// the boat as she launches at the freighter.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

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

// A tenth of a second a frame keeps the raid's few minutes of game time
// within a short run.
const char* const kRaid =
    "-windowed -width:320 -height:240 -constantframetime:0.1 -automission:channel/coastal_raid -quitafterframe:";

std::string ShippedRaid()
{
    return programtest::ShippedMissionScript("channel/coastal_raid.py");
}

// The shipped script with one assignment's value replaced.
std::string RaidWith(const std::string& name, const std::string& value)
{
    std::string script = ShippedRaid();
    const size_t at = script.find("\n" + name + " = ");
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos)
        return script;
    const size_t end = script.find('\n', at + 1);
    script.replace(at + 1, end - at - 1, name + " = " + value);
    return script;
}

TEST(CoastalRaidProgram, TheAutomaticPilotSinksTheFreighterAndEscapesToAWonDebriefing)
{
    ProgramCopy folder(ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/report.bmp";
    ASSERT_EQ(player.Run(std::string(kRaid) + "2000", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"channel/coastal_raid\"", "Environment : land initialized",
                        "Create base in script - 'COAST/base.xml'",
                        "coastal_raid: shore base with 2 guns and a searchlight",
                        "Naval created in script - 'transport\\def.xml'", "Naval created in script - 'elco\\def.xml'",
                        "coastal_raid: the searchlight is on the boat at ",
                        "coastal_raid: in torpedo range of the freighter at ", "coastal_raid: torpedo away at ",
                        "coastal_raid: the freighter sunk at ", ">>> Mission stat: Task completed: Sink the freighter",
                        "coastal_raid: out of the guns' reach at ",
                        ">>> Mission stat: Task completed: Get out of the guns' reach",
                        "coastal_raid: mission completed at ", ">>> Mission stat: Mission end",
                        "Debriefing shows the report of \"Coastal raid\"",
                        "Debriefing plays SOUNDS/MUSIC/Victory_Theme.ogm", kDestroyedBanner});
    EXPECT_EQ(log.find("coastal_raid: mission failed"), std::string::npos) << log;
    programtest::ExpectACleanMissionLog(log);
    EXPECT_NE(SavedProfileHolding(player, "Sink the freighter"), "") << "the profile keeps the raid's record";
    const int nStars = StarsOfTheReport(log);
    EXPECT_GT(nStars, 0) << "a won raid earns stars";
    ExpectTheDebriefingsPicture(shot, nStars);
}

// The pilot's run in leads onto the hill past the anchorage: the boat
// runs up the shore and sticks there, and the raid ends lost with no
// torpedo fired, its debriefing playing the defeat.
TEST(CoastalRaidProgram, APilotSentOntoTheCoastRunsAgroundAndLosesTheRaid)
{
    ProgramCopy folder(ShippedStartIni(), {},
                       {{"channel/coastal_raid.py", RaidWith("APPROACH", "[float3(0.0, 0.0, 0.0)]")}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run(std::string(kRaid) + "1600"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"channel/coastal_raid\"",
                        "coastal_raid: mission failed at ", "boat aground", ">>> Mission stat: Mission end",
                        "Debriefing shows the report of \"Coastal raid\": 0 stars",
                        "Debriefing plays SOUNDS/MUSIC/Defeat_Theme.ogm", kDestroyedBanner});
    EXPECT_EQ(log.find("coastal_raid: torpedo away"), std::string::npos) << log;
    EXPECT_EQ(log.find("Task completed"), std::string::npos) << log;
    programtest::ExpectACleanMissionLog(log);
}

// The player pauses the raid as the first torpedo leaves the tube: the
// camera behind the boat looks up her course to the freighter, and the
// hill's green slopes rise above the horizon there, where neither the sky
// nor the sea is green.
TEST(CoastalRaidProgram, TheCoastsLandRisesOverTheSeaAsTheBoatLaunches)
{
    const std::string script = ShippedRaid() + "\n\npaused = False\nplayThink = think\n\n\n"
                               "def think():\n"
                               "    global paused\n"
                               "    playThink()\n"
                               "    root = _common.getRoot()\n"
                               "    if not paused and root is not None and torpedoesAway > 0:\n"
                               "        paused = True\n"
                               "        root.pause()\n"
                               "        print('test: paused at the first torpedo at %.1f s' % now(), flush=True)\n";
    ProgramCopy folder(ShippedStartIni(), {}, {{"channel/coastal_raid.py", script}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/launch.bmp";
    ASSERT_EQ(player.Run(std::string(kRaid) + "1200", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : land initialized", "coastal_raid: in torpedo range of the freighter at ",
                        "test: paused at the first torpedo at ", kDestroyedBanner});
    EXPECT_EQ(log.find("coastal_raid: mission"), std::string::npos) << "the raid still runs";
    programtest::ExpectACleanMissionLog(log);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    int nLand = 0;
    for (int y = image.height * 2 / 5; y < image.height / 2; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            nLand += g > r + 20 && g > b + 40;
        }
    EXPECT_GE(nLand, 400) << "the hill's slopes over the horizon";
}

} // namespace
