// The running game's in-game screen: a mission plays on it in the
// third-person view, a script's film reel slides its bars over it and takes
// them away again, and the script's pause and time scale go through the
// HUD's game-speed step.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using programtest::Player;
using programtest::StartIni;

bool Black(uint32_t rgb) {
    return (rgb & 0xFFFFFF) == 0;
}

bool White(uint32_t rgb) {
    return (rgb & 0xFFFFFF) == 0xFFFFFF;
}

// The top and bottom bands (a tenth of the screen each) are black over the
// white backdrop and the third-person HUD's bar, the middle white (read
// beside the pointer, which the third-person view shows at the centre).
bool BarsShown(const programtest::ScreenPlayer::Shot& shot) {
    const int x = shot.width / 2;
    return Black(shot.At(x, shot.PixelY(3.0f))) && Black(shot.At(x, shot.PixelY(97.0f))) &&
           White(shot.At(shot.width / 4, shot.PixelY(50.0f)));
}

// The top band is white again; the bottom one shows the third-person HUD's
// bar, which lies under the reel.
bool BarsGone(const programtest::ScreenPlayer::Shot& shot) {
    const int x = shot.width / 2;
    return White(shot.At(x, shot.PixelY(3.0f))) && !Black(shot.At(x, shot.PixelY(97.0f)));
}

TEST(KorvaneProgram, AScriptsFilmReelSlidesItsBarsOverTheIngameScreenAndTakesThemAway) {
    testsupport::TempDir dir;
    const std::string stop = dir.str() + "/end_reel";
    // A white backdrop on the in-game screen under the reel; the reel ends
    // when the test has seen its bars.
    const std::string script = "import _common, _hud, os\n"
                               "frames = 0\nended = False\n\n\n"
                               "def gone():\n    print('reel gone', flush=True)\n"
                               // The HUD's speed step: a pause request pauses through the client
                               // and a scale of 2 arrives doubled, then halved.
                               "    root = _common.getRoot()\n"
                               "    root.pause()\n"
                               "    print('paused at', root._getTimeScale(), root.isPaused(), flush=True)\n"
                               "    root.resume()\n"
                               "    root._setTimeScale(2)\n"
                               "    print('speed now', root._getTimeScale(), root.isPaused(), flush=True)\n\n\n"
                               "def think():\n"
                               "    global frames, ended\n    frames += 1\n"
                               "    gui = _hud.getGui()\n"
                               "    if frames == 1:\n"
                               "        ingame = gui.getIngame()\n"
                               "        print('ingame current', gui.isRoot(ingame), _hud.getHud().getHudType(), flush=True)\n"
                               "        backdrop = _hud.createImgColor()\n"
                               "        backdrop.setSizeRequest(100, 100)\n"
                               "        ingame.addChild(backdrop, _hud.Pivot.TopLeft, -5.0, False)\n"
                               "        _common.getRoot().signalReelExpand.connect(gone)\n"
                               "        _common._beginReel()\n"
                               "    if not ended and os.path.exists(r'" + stop + "'):\n"
                               "        ended = True\n        _common._endReel()\n";
    programtest::ProgramCopy folder(StartIni("reel"), {}, {{"reel.py", script}, {"reel.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:160 -height:120");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return BarsShown(screen.Grab()); })) << "the bars slide in";
    std::ofstream(stop) << "end\n";
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return BarsGone(screen.Grab()); })) << "and out again";
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("reel gone") != std::string::npos; }))
        << "the scene root tells the script";
    copy.End();
    const std::string log = player.Log();
    EXPECT_NE(log.find("ingame current True 3"), std::string::npos) << log;
    EXPECT_NE(log.find("In-game screen current for \"reel\" (HUD mode 3)"), std::string::npos) << log;
    EXPECT_NE(log.find("paused at 0.0 True"), std::string::npos) << log;
    EXPECT_NE(log.find("speed now 2.0 False"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

} // namespace
