// The running game's swarms: the torpedo run releases its flock of gulls,
// and its transport, broken and sunk, leaves its swarm of floating garbage,
// stepped and drawn to the last frame.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::ReplaceOnce;
using programtest::ShippedStartIni;

TEST(SwarmsProgram, TheSunkTransportLeavesFloatingGarbageOnTheSea)
{
    // The shipped clone effect drawing every piece magenta and twenty times
    // its size, so that the crates 300 m off show plainly in a small frame.
    std::string effect = testsupport::readFile(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" /
                                               "Materials" / "dx9c.techniques" / "garbage.fx");
    ASSERT_NO_FATAL_FAILURE(ReplaceOnce(effect, "vec4(POSITION, 1.0)", "vec4(POSITION * 20.0, 1.0)"));
    ASSERT_NO_FATAL_FAILURE(ReplaceOnce(
        effect, "oColour = vec4(vMaterialColor.rgb * texel.rgb * (vAmbient.rgb + vec3(diffuse)), vMaterialColor.a);",
        "oColour = vec4(1.0, 0.0, 1.0, 1.0);"));
    // The player goes on playing from the won mission's debriefing, so that
    // the sea after the sinking is seen.
    ProgramCopy folder(ShippedStartIni(), {}, {},
                         {{"Materials/dx9c.techniques/garbage.fx", effect},
                          {"MISSIONS/training/torpedo_run.py", programtest::RoadPlayedOnFromTheDebriefing()}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "garbage.bmp").string();
    ASSERT_EQ(player.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:1300") +
                             programtest::kPlayTheRoad,
                         shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"torpedo_run: gulls over the sea", "Naval created in script - 'transport\\def.xml'",
                        "torpedo_run: torpedo away at 10.", "Debriefing shows the report of ",
                        "Swarm 'Debris' placed as 'Debris_0' with 12 units", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    for (const char* complaint : {"cannot be read", "No template swarm", "has no mesh", "has no clone index"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint;
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nGarbage = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            nGarbage += image.PixelRgb(x, y) == 0xFF00FFu;
    EXPECT_GT(nGarbage, 10) << "the garbage afloat shows in the last frame";
}

} // namespace
