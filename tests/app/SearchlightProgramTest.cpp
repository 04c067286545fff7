// The running game at night: a mission switches the torpedo boat's
// searchlight on through "_naval", and its beam shows in the last frame
// where the same night without the light stays dark.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// The shipped open sea made a moonless night: the sun, its glitter on the
// sea, the ambient light, the fog and the sea's colours turned almost
// black, the day sky left out and the sky cube's light dimmed.
std::string NightSea()
{
    std::string text = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata/ENVIRONMENTS/Ocean.xml");
    const std::string dark = "<x val=\"0.02\" /><y val=\"0.02\" /><z val=\"0.03\" />";
    for (const char* key : {"dir_light_diffuse", "ambient", "fog_color", "sky_color", "water_color", "sun_flare_color"}) {
        const std::regex colour(std::string("<") + key + ">[^/]*/>[^/]*/>[^/]*/>");
        text = std::regex_replace(text, colour, std::string("<") + key + ">" + dark);
    }
    text = std::regex_replace(text, std::regex("<dir_light_specular>[^/]*/>[^/]*/>[^/]*/>"),
                              "<dir_light_specular>" + dark);
    text = std::regex_replace(text, std::regex("<sky>[^]*?</sky>"), "");
    text = std::regex_replace(text, std::regex("_intensity val=\"1\""), "_intensity val=\"0.02\"");
    EXPECT_EQ(text.find("<sky>"), std::string::npos);
    return text;
}

// One night run of the boat, its light aimed ahead to starboard, across
// the view from behind, and switched on or left off; the path of its last
// frame.
std::string PlayTheNight(bool bLight, const fs::path& shotFolder)
{
    const std::string script =
        "import _camera\nimport _common\nimport _environment\nimport _naval\n"
        "from _common import float3\nfrom _interactive import RelationType\n"
        "_environment.set('Night.xml')\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "_common.getRoot().attach(boat)\n"
        "lights = boat.getSearchLights()\n"
        "print('night: lights', len(lights), flush=True)\n"

        "_camera.getCamera().setFreeLockOnPolicy(boat)\n"
        "frames = 0\n\n\n"
        "def think():\n"
        "    global frames\n    frames += 1\n"
        "    if frames == 20:\n"
        "        boat.enableSearchLight(" + std::string(bLight ? "True" : "False") + ")\n"
        "        print('night: switched', lights[0].isEnabled(), boat.isSearchLight(), flush=True)\n"
        "    if frames >= 20:\n"
        "        lights[0].setTargetPosition(float3(80.0, 0.0, 0.0))\n"
        "    if frames == 59:\n"
        "        d = lights[0].getCurrentDirection()\n"
        "        print('night: turned', d.x > 0.9, flush=True)\n";
    ProgramCopy folder(StartIni("night"), {}, {{"night.py", script}, {"night.xml", "<root/>\n"}},
                         {{"ENVIRONMENTS/Night.xml", NightSea()}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    const std::string shot = (shotFolder / (bLight ? "lit.bmp" : "dark.bmp")).string();
    EXPECT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:60", shot), 0);
    const std::string log = player.Log();
    // The lamp turns to starboard whether it shines or not.
    ExpectInOrder(log, {"night: lights 1", bLight ? "night: switched 1 True" : "night: switched 0 True",
                        "night: turned True", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    return shot;
}

// Bright, warm pixels: the lamp's white with a touch of yellow, red at
// least as strong as blue.
bool IsBeamLit(uint32_t c)
{
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return r >= 0x50 && g >= 0x48 && r + 4 >= b;
}

TEST(SearchlightProgram, AMissionSwitchesTheBoatsSearchlightOnAndItsBeamShowsAtNight)
{
    testsupport::TempDir shots;
    const std::string lit = PlayTheNight(true, shots.path());
    const std::string dark = PlayTheNight(false, shots.path());
    dxut::BmpImage litImage, darkImage;
    ASSERT_TRUE(dxut::LoadBmp(lit, litImage));
    ASSERT_TRUE(dxut::LoadBmp(dark, darkImage));
    ASSERT_EQ(litImage.width, darkImage.width);
    ASSERT_EQ(litImage.height, darkImage.height);
    // The sea's glitter is the same in both; the beam, seen from the side,
    // is a broad warm wedge only where the lamp shines.
    int nBeam = 0;
    for (int y = 0; y < litImage.height; ++y)
        for (int x = 0; x < litImage.width; ++x)
            nBeam += IsBeamLit(litImage.PixelRgb(x, y)) && !IsBeamLit(darkImage.PixelRgb(x, y));
    EXPECT_GT(nBeam, 300) << "the beam shows where the light is on";
}

} // namespace
