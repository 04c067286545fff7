// The running game's GUI driven by a mission script: the intro set up
// through the framework, then a panel the script builds over it.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using programtest::Player;
using programtest::StartIni;

int Brightness(uint32_t rgb) {
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

TEST(KorvaneProgram, AScriptShowsTheIntroThenBuildsItsPanelOverIt) {
    // The intro is set up at the first think; with a panel, at the twelfth the
    // script makes a colour image and lays it over a faded screen.
    // The shot is taken at the sixtieth frame: the intro's pictures follow
    // its sound track, and at the twentieth its first had often not shown,
    // leaving black where the fade is looked for.
    const auto shotOf = [](bool panel) {
        std::string script = "import _hud\n"
                             "frames = 0\n\n\ndef think():\n"
                             "    global frames\n    frames += 1\n"
                             "    gui = _hud.getGui()\n"
                             "    if frames == 1:\n        gui.setupIntro()\n"
                             "        print('intro set', gui.getRoot() is not None, gui.getCursor().visible(), flush=True)\n";
        if (panel)
            script += "    if frames == 12:\n"
                      "        image = _hud.createImgColor()\n"
                      "        image.setSizeRequest(40, 40)\n"
                      "        gui.pushFadeModal(image)\n"
                      "        print('panel built', flush=True)\n";
        programtest::ProgramCopy folder(StartIni("guipanel"), {}, {{"guipanel.py", script}, {"guipanel.xml", "<root/>\n"}});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:60", shot), 0);
        EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
        EXPECT_NE(player.Log().find("intro set True False"), std::string::npos) << "the video screen, no pointer";
        EXPECT_EQ(player.Log().find("panel built") != std::string::npos, panel) << player.Log();
        dxut::BmpImage image;
        EXPECT_TRUE(dxut::LoadBmp(shot, image));
        return image;
    };
    const dxut::BmpImage intro = shotOf(false);
    ASSERT_EQ(intro.width, 160);
    const dxut::BmpImage panel = shotOf(true);
    ASSERT_EQ(panel.width, 160);
    const uint32_t centre = panel.PixelRgb(80, 60);
    EXPECT_GT(Brightness(centre), 3 * 200) << std::hex << centre << ": the panel's white image in the middle";
    EXPECT_LT(Brightness(intro.PixelRgb(80, 60)), 3 * 200) << "no panel without the script's";
    // Around the panel the fade covers the intro's screen.
    for (const auto& [x, y] : {std::pair{4, 32}, {150, 110}})
        EXPECT_NE(panel.PixelRgb(x, y), intro.PixelRgb(x, y)) << x << "," << y;
}

TEST(KorvaneProgram, TheIntroAScriptSetsUpShowsTheLogoOnTheScreen) {
    // The logo's pictures follow its sound track, so the first of them shows
    // once the sound plays: the screen is watched until then.
    const std::string script = "import _hud\nframes = 0\n\n\ndef think():\n"
                               "    global frames\n    frames += 1\n"
                               "    if frames == 1:\n        _hud.getGui().setupIntro()\n";
    programtest::ProgramCopy folder(StartIni("guipanel"), {}, {{"guipanel.py", script}, {"guipanel.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:160 -height:120");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    // The sea colour of the built logo, as the software renderer draws it.
    constexpr uint32_t kSea = 0x1E508C;
    const auto sea = [](uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((rgb >> shift) & 0xFF) - int((kSea >> shift) & 0xFF)) > 12)
                return false;
        return true;
    };
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.CountWhere(sea) > 160 * 120 / 2; }))
        << "the logo fills the screen";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
