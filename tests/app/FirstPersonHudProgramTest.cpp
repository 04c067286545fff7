// The torpedo run played from the boat's torpedo sight: the test's steps put
// the game in the first-person view and post the torpedo's run time once it
// is away; the shipped script refreshes the HUD every frame and posts its
// launch as a text message. The program's last picture shows the compass
// turned by the boat's heading, the torpedo sight's panel, the torpedo's
// timer row, the launch's message and the boat's condition indicators.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace programtest;

// Put in front of the road's think(): from 1 s on the player sits at the
// torpedo sight of a boat turned east; once the torpedo is away its row
// counts down from 75 s.
const char* const kFirstPersonSteps =
    "hudOn = False\nlaunchTime = None\n\n\n"
    "def firstPerson():\n"
    "    global hudOn, launchTime\n"
    "    hud = _hud.getHud()\n"
    "    if hud is None or boat is None:\n        return\n"
    "    if not hudOn and now() >= 1.0:\n"
    "        hudOn = True\n"
    "        sight = None\n"
    "        for c in boat.getComponents():\n"
    "            if hasattr(c, 'getTorpedoSight') and c.getTorpedoSight() is not None:\n"
    "                sight = c.getTorpedoSight()\n"
    "        hud.setupContext(boat)\n"
    "        hud.setupContext(sight)\n"
    "        say('first person: mode %d' % hud.getHudType())\n"
    "    if not hudOn:\n        return\n"
    "    if torpedoesAway > 0:\n"
    "        if launchTime is None:\n            launchTime = now()\n"
    "        hud.setTorpedoToList(0, 75.0 - (now() - launchTime), True)\n\n\n";

bool Red(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r > 0xB0 && g < 0x50 && b < 0x50;
}

// Pixels in a rectangle of screen units (100 x 100 over the picture) that
// pass the test.
template <class Test>
int Count(const dxut::BmpImage& image, float left, float top, float right, float bottom, Test&& test)
{
    int n = 0;
    for (int y = int(top * image.height / 100.0f); y < int(bottom * image.height / 100.0f); ++y)
        for (int x = int(left * image.width / 100.0f); x < int(right * image.width / 100.0f); ++x)
            n += test(image.PixelRgb(x, y)) ? 1 : 0;
    return n;
}

TEST(FirstPersonHudProgram, TheTorpedoSightShowsTheCompassThePanelAndTheRunningTorpedo)
{
    const fs::path shipped = fs::path(BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    std::string script = "import _hud\n" + testsupport::readFile(shipped / "torpedo_run.py");
    // The boat lies turned east.
    ReplaceOnce(script, "        boat.setSpeed(NavalSpeed.Stop)\n",
                "        boat.setSpeed(NavalSpeed.Stop)\n        boat.setDirection(float3(1.0, 0.0, 0.0))\n");
    ReplaceOnce(script, "def think():\n    global autoLaunchTried\n",
                std::string(kFirstPersonSteps) + "def think():\n    global autoLaunchTried\n    firstPerson()\n");
    ProgramCopy folder(StartIni("station"), {},
                         {{"station.py", script}, {"station.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    // 12 s: the torpedo left at 10 s and still runs.
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:240", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"torpedo_run: first person: mode 1", "torpedo_run: torpedo away at 10.", kDestroyedBanner});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;

    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    // The compass card stands in the bottom left corner (18 units square);
    // heading east, its red north mark has left the top of the card for a
    // side.
    const int nTop = Count(image, 7.0f, 82.5f, 11.0f, 86.0f, Red);
    const int nSides = Count(image, 0.5f, 89.0f, 5.5f, 93.0f, Red) + Count(image, 12.5f, 89.0f, 17.5f, 93.0f, Red);
    EXPECT_EQ(nTop, 0) << "the mark is not at north";
    EXPECT_GT(nSides, 0) << "the mark points along the boat's heading";
    // The torpedo sight's panel in the bottom right corner shows the tubes'
    // orange icon.
    const int nIcon = Count(image, 80.0f, 80.0f, 100.0f, 100.0f, [](uint32_t rgb) {
        return (rgb >> 16 & 0xFF) > 0xE0 && (rgb >> 8 & 0xFF) > 0x70 && (rgb >> 8 & 0xFF) < 0x90 && (rgb & 0xFF) < 0x30;
    });
    EXPECT_GT(nIcon, 20) << "the torpedo tubes' icon";
    // The running torpedo's row in the top left corner: its red icon and
    // beside it the timer's glyphs.
    EXPECT_GT(Count(image, 0.0f, 0.0f, 3.0f, 2.0f, [](uint32_t rgb) { return rgb == 0xCC0000u; }), 4)
        << "the marked torpedo's icon";
    // The launch's amber line at the top centre.
    EXPECT_GT(Count(image, 38.0f, 9.0f, 62.0f, 15.5f,
                    [](uint32_t rgb) {
                        return (rgb >> 16 & 0xFF) > 0xD0 && (rgb >> 8 & 0xFF) > 0xB0 && (rgb & 0xFF) < 0x90 &&
                               (rgb >> 8 & 0xFF) < 0xF8;
                    }),
              8)
        << "the message 'torpedo away'";
    // The unharmed boat's engine, fire and hull indicators stand green.
    EXPECT_GT(Count(image, 0.0f, 0.0f, 100.0f, 100.0f,
                    [](uint32_t rgb) { return (rgb >> 16 & 0xFF) < 0x50 && (rgb >> 8 & 0xFF) > 0xC0 && (rgb & 0xFF) < 0x50; }),
              6)
        << "the green condition indicators";
    EXPECT_GT(Count(image, 3.0f, 0.0f, 8.0f, 2.5f,
                    [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 0xD0 && (rgb >> 8 & 0xFF) > 0xD0 && (rgb & 0xFF) > 0xD0; }),
              3)
        << "its white timer";
}

} // namespace
