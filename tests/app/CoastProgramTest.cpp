// The running game on the test coast: a mission sets the coast environment,
// the land is built and answers the script, and the picture shows it.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace programtest;

// The names of the files below a folder, links followed.
std::set<std::string> NamesBelow(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        if (!it->is_directory(error))
            names.insert(it->path().filename().string());
    return names;
}

TEST(CoastProgram, AMissionOnTheCoastHasItsLandInThePicture)
{
    const std::string script = "import _common\nimport _environment\n"
                               "if _common.getRoot() is not None:\n"
                               "    _environment.set('Coast.xml')\n"
                               "    print('coast: land %s' % _environment.hasLand(), flush=True)\n"
                               "frames = 0\n\n\ndef think():\n    global frames\n    frames += 1\n";
    programtest::ProgramCopy folder(StartIni("coast"), {}, {{"coast.py", script}, {"coast.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    const fs::path gamedata = folder.Program().parent_path() / "gamedata";
    const std::set<std::string> shipped = NamesBelow(gamedata);
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:8", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : land initialized", "Environment : loading complete", "coast: land True"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    // What the land computed (its piece's land data, its items and surf) is
    // kept in the user folder's cache; nothing is written into the game data.
    EXPECT_EQ(NamesBelow(gamedata), shipped);
    const std::set<std::string> cached = NamesBelow(player.UserFolder() / "Cache");
    for (const char* name : {"1.vq", "Items.itm", "2Sea_HeightMap..fft"})
        EXPECT_EQ(cached.count(name), 1u) << name;
    // The camera starts at the origin, inside the hill: its slopes and top,
    // drawn from both sides, fill the picture in the land's colours.
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nLand = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            const bool bGrass = g > r + 20 && g > b + 40;
            const bool bSlope = r > g && g > b && r - b > 20 && r < 160;
            nLand += bGrass || bSlope;
        }
    EXPECT_GT(nLand, image.width * image.height / 10) << "the coast shows";
}

TEST(CoastProgram, TheCoastIsDressedWithHousesGrassAndStones)
{
    // The camera, level, stands 3 m above the hill's top 40 m from its
    // centre, inside the ring where houses and trees stand, and looks out:
    // grass round its feet, the houses down the slope ahead.
    const std::string script = "import _common\nimport _environment\nimport _camera\n"
                               "from _common import float3\n"
                               "if _common.getRoot() is not None:\n"
                               "    _environment.set('Coast.xml')\n"
                               "cam = _camera.getCamera()\ncam.setFixedLookPolicy()\ncam.orientToHorizon()\n"
                               "frames = 0\n\n\ndef think():\n    global frames\n    frames += 1\n"
                               "    d = cam.getDirection()\n"
                               "    n = (d.x * d.x + d.z * d.z) ** 0.5 or 1.0\n"
                               "    cam.setEye(float3(d.x / n * 40.0, 47.0, d.z / n * 40.0))\n"
                               "    if frames == 5:\n        print('coast: camera placed', flush=True)\n";
    programtest::ProgramCopy folder(StartIni("coast"), {}, {{"coast.py", script}, {"coast.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:10", shot), 0);
    const std::string log = player.Log();
    // The land places its trees and houses while it is built and its trees
    // environment stands on the first item kind, then the environment's
    // land gadgets build their grass and stones: the coast's density of 1000
    // becomes the square 961.
    ExpectInOrder(log, {"Land items: ", "Trees: trees on item kind 0, 256 cells a patch, 24 triangles a tree",
                        "Environment : land initialized", "Grass: 961 cells", "Stones: 400 cells",
                        "Environment : land gadgets initialized", "coast: camera placed"});
    const size_t at = log.find("Land items: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(log.c_str() + at + 12), 0) << log.substr(at, 60);
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    // The grass's texture is brighter green than the lit ground can be; the
    // houses' red, lit by the colour map, stands out from the land and sky.
    // The bottom quarter, where the HUD's panels lie, is left out.
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nGrass = 0, nHouse = 0;
    for (int y = 0; y < image.height * 3 / 4; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            nGrass += g > 170 && r < 130 && b < 100;
            nHouse += r > 120 && r > g + 60 && r > b + 60;
        }
    EXPECT_GT(nGrass, image.width * image.height / 40) << "the grass shows";
    EXPECT_GT(nHouse, image.width * image.height / 20) << "the houses show";
}

} // namespace
