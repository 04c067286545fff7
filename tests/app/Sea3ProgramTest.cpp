// The running game with the projected-grid seas: a start.ini that asks for
// water mode 3 gets it on this device, and the last frame shows the sea out
// to the horizon below the sky; the Direct3D 10 renderer draws mode 4.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramFolder;
using programtest::StartIni;

// Sea water: green and blue both above red.
bool IsSeaColour(uint32_t c)
{
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return g > r && b > r;
}

TEST(Sea3Program, ForcedModeThreeDrawsTheSeaToTheHorizon)
{
    // The first patrol on the open sea, its camera looking out over the water.
    ProgramFolder folder(StartIni("training/patrol", "\t<force_water_mode val=\"3\"/>\n"), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "sea3.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:20", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : sea initialized", "Environment : loading complete", "Client destroyed"});
    EXPECT_EQ(log.find("water3 failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sea3 isn't supported"), std::string::npos) << log;
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    // The bottom quarter is mostly sea (the patrol's boats take their part).
    int nSea = 0, nAll = 0;
    for (int y = image.height * 3 / 4; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, ++nAll)
            nSea += IsSeaColour(image.PixelRgb(x, y));
    EXPECT_GT(nSea, nAll * 6 / 10) << "sea pixels in the bottom quarter: " << nSea << " of " << nAll;
}

// The Direct3D 10 renderer draws the sea of water mode 4: no fall-back to
// another sea, and the bottom quarter of the picture is mostly sea.
TEST(Sea4Program, Direct3D10DrawsTheModeFourSea)
{
    ProgramFolder folder(StartIni("training/patrol", "\t<force_water_mode val=\"4\"/>\n"), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "sea4.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:20 -forceapi:10",
                         shot),
              0);
    const std::string log = player.Log();
    EXPECT_NE(log.find("Renderer: Direct3D 10"), std::string::npos) << log;
    ExpectInOrder(log, {"Environment : sea initialized", "Environment : loading complete", "Client destroyed"});
    EXPECT_EQ(log.find("water3 failed"), std::string::npos) << log;
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nSea = 0, nAll = 0;
    for (int y = image.height * 3 / 4; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, ++nAll)
            nSea += IsSeaColour(image.PixelRgb(x, y));
    EXPECT_GT(nSea, nAll * 6 / 10) << "sea pixels in the bottom quarter: " << nSea << " of " << nAll;
}

} // namespace
