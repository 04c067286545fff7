// The running game with the projected-grid seas: a start.ini that asks for
// water mode 3 gets it on this device, and the last frame shows the sea out
// to the horizon below the sky, with the foam a boat under way leaves behind
// it; the Direct3D 10 renderer draws mode 4.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// Sea water: green and blue both above red.
bool IsSeaColour(uint32_t c)
{
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return g > r && b > r;
}

// A mission of nothing but the open sea, the camera where the scene puts it.
const std::vector<std::pair<std::string, std::string>> kOpenSea = {
    {"opensea.py", "from common.open_sea import OpenSea\nscene = OpenSea()\n\n\ndef think():\n    scene.think()\n"},
    {"opensea.xml", "<root/>\n"}};

// Foam: near white. The lit mode-3 sea itself stays well below it.
bool IsFoamColour(uint32_t c)
{
    return std::min({int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF}) > 190;
}

int FoamPixels(const dxut::BmpImage& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += IsFoamColour(image.PixelRgb(x, y));
    return n;
}

TEST(Sea3Program, ForcedModeThreeDrawsTheSeaToTheHorizon)
{
    // The open sea, the camera looking out over the water.
    ProgramCopy folder(StartIni("opensea", "\t<force_water_mode val=\"3\"/>\n"), {}, kOpenSea);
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
    // The bottom quarter is mostly sea.
    int nSea = 0, nAll = 0;
    for (int y = image.height * 3 / 4; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, ++nAll)
            nSea += IsSeaColour(image.PixelRgb(x, y));
    EXPECT_GT(nSea, nAll * 6 / 10) << "sea pixels in the bottom quarter: " << nSea << " of " << nAll;
    // No vessel sails here: the sea shows no foam.
    EXPECT_LT(FoamPixels(image, 0, image.height / 2, image.width, image.height), image.width * image.height / 200);
}

// The torpedo run with the boat sent ahead at full speed from the start: by
// 9 s (before the run's own launch) the camera behind the boat looks along
// the foam the boat leaves, which covers much of the sea below it.
TEST(Sea3Program, ABoatUnderWayLeavesItsFoamOnTheModeThreeSea)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    const std::string stopped = "boat.setSpeed(NavalSpeed.Stop)\n        for launcher";
    const size_t at = script.find(stopped);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, std::strlen("boat.setSpeed(NavalSpeed.Stop)"), "boat.setSpeed(NavalSpeed.FullForward)");
    ProgramCopy folder(StartIni("sail", "\t<force_water_mode val=\"3\"/>\n"), {},
                         {{"sail.py", script}, {"sail.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "wake.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:180", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : sea initialized", "Naval created in script - 'elco\\def.xml'", "Client destroyed"});
    EXPECT_EQ(log.find("torpedo away"), std::string::npos) << "the picture is taken before the launch";
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    // The boat keeps to the middle; its track runs down from it towards the
    // camera.
    EXPECT_GT(FoamPixels(image, 100, 130, 220, 200), 120 * 70 / 8) << "foam along the track";
}

// The Direct3D 10 renderer draws the sea of water mode 4: no fall-back to
// another sea, and the bottom quarter of the picture is mostly sea.
TEST(Sea4Program, Direct3D10DrawsTheModeFourSea)
{
    ProgramCopy folder(StartIni("opensea", "\t<force_water_mode val=\"4\"/>\n"), {}, kOpenSea);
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

// The launcher's presets choose the sea when start.ini forces none (the
// shipped one does not): the high preset draws the projected-grid sea of
// its renderer, the medium one (./run's) the first surface. The torpedo
// run's last picture shows the sea in its bottom quarter either way.
TEST(Sea4Program, TheLaunchersPresetChoosesTheSea)
{
    const struct {
        const char* pszQuality;
        const char* pszApi;
        const char* pszMode;
    } kCases[] = {{"2", "", "water mode 3"}, {"2", " -forceapi:10", "water mode 4"}, {"1", "", "water mode 1"}};
    ProgramCopy folder(programtest::ShippedStartIni(), {});
    testsupport::TempDir shots;
    std::vector<dxut::BmpImage> pictures;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("quality ") + c.pszQuality + c.pszApi);
        Player player;
        // What the launcher's preset box writes: every quality at the preset.
        std::string preset;
        for (const char* pszKey : {"image_quality", "water_quality", "texture_detail", "texture_filtering"})
            preset += std::string("\t<") + pszKey + " val=\"" + c.pszQuality + "\"/>\n";
        player.UseDefaults(preset);
        player.SetProgram(folder.Program().string());
        const std::string shot = (shots.path() / ("preset" + std::to_string(pictures.size()) + ".bmp")).string();
        ASSERT_EQ(player.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:20") +
                                 c.pszApi + programtest::kPlayTheRoad,
                             shot),
                  0);
        const std::string log = player.Log();
        ExpectInOrder(log, {std::string("Sea of ") + c.pszMode, "Environment : loading complete",
                            "Client destroyed"});
        EXPECT_EQ(log.find("water3 failed"), std::string::npos) << log;
        dxut::BmpImage image;
        ASSERT_TRUE(dxut::LoadBmp(shot, image));
        int nSea = 0, nAll = 0;
        for (int y = image.height * 3 / 4; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x, ++nAll)
                nSea += IsSeaColour(image.PixelRgb(x, y));
        EXPECT_GT(nSea, nAll / 2) << "sea pixels in the bottom quarter: " << nSea << " of " << nAll;
        pictures.push_back(image);
    }
    // Both renderers draw the same sky: over the picture's top fifth the two
    // high-preset pictures differ by a few steps at most, on average and
    // nearly everywhere.
    ASSERT_EQ(pictures.size(), 3u);
    const dxut::BmpImage& dx9 = pictures[0];
    const dxut::BmpImage& dx10 = pictures[1];
    long nSum = 0;
    int nFar = 0, nAll = 0;
    for (int y = 0; y < dx9.height / 5; ++y)
        for (int x = 0; x < dx9.width; ++x, ++nAll) {
            int nWorst = 0;
            for (const int shift : {16, 8, 0}) {
                const int d = std::abs(int(dx9.PixelRgb(x, y) >> shift & 0xFF) - int(dx10.PixelRgb(x, y) >> shift & 0xFF));
                nSum += d;
                nWorst = std::max(nWorst, d);
            }
            nFar += nWorst > 24 ? 1 : 0;
        }
    EXPECT_LT(double(nSum) / (3.0 * nAll), 6.0) << "mean step between the skies";
    EXPECT_LT(nFar, nAll / 20) << "pixels of the sky far apart";
}

} // namespace
