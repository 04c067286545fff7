// The running game's GUI driven by a mission script: the intro video set up
// through the framework, then a panel the script builds over it.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::Player;
using programtest::StartIni;

int Brightness(uint32_t rgb) {
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

// The logo's sea: blue above green above red, clearly lit.
bool IsSea(uint32_t rgb) {
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return b > g && g > r && b > 60;
}

TEST(KorvaneProgram, AScriptShowsTheIntroThenBuildsItsPanelOverIt) {
    // The intro is set up at the first think; with a panel, at the third the
    // script makes a colour image and lays it over a faded screen.
    const auto shotOf = [](bool panel) {
        std::string script = "import _hud\n"
                             "frames = 0\n\n\ndef think():\n"
                             "    global frames\n    frames += 1\n"
                             "    gui = _hud.getGui()\n"
                             "    if frames == 1:\n        gui.setupIntro()\n";
        if (panel)
            script += "    if frames == 3:\n"
                      "        image = _hud.createImgColor()\n"
                      "        image.setSizeRequest(40, 40)\n"
                      "        gui.pushFadeModal(image)\n"
                      "        print('panel built', flush=True)\n";
        programtest::ProgramFolder folder(StartIni("guipanel"), {}, {{"guipanel.py", script}, {"guipanel.xml", "<root/>\n"}});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:6", shot), 0);
        EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
        EXPECT_EQ(player.Log().find("panel built") != std::string::npos, panel) << player.Log();
        dxut::BmpImage image;
        EXPECT_TRUE(dxut::LoadBmp(shot, image));
        return image;
    };
    const dxut::BmpImage logo = shotOf(false);
    ASSERT_EQ(logo.width, 160);
    int seaPixels = 0;
    for (int y = 0; y < logo.height; y += 4)
        for (int x = 0; x < logo.width; x += 4)
            seaPixels += IsSea(logo.PixelRgb(x, y));
    EXPECT_GT(seaPixels, 40 * 30 / 3) << "the logo's picture fills the screen";

    const dxut::BmpImage panel = shotOf(true);
    ASSERT_EQ(panel.width, 160);
    const uint32_t centre = panel.PixelRgb(80, 60);
    EXPECT_GT(Brightness(centre), 3 * 200) << std::hex << centre << ": the panel's white image in the middle";
    // Around the panel the logo still shows, darkened by the fade.
    const uint32_t corner = panel.PixelRgb(4, 32);
    EXPECT_TRUE(IsSea(logo.PixelRgb(4, 32)));
    EXPECT_LT(Brightness(corner), Brightness(logo.PixelRgb(4, 32))) << std::hex << corner;
    EXPECT_GT(Brightness(corner), 0) << "faded, not covered";
}

} // namespace
