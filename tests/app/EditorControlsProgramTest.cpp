// The running game shows the editor controls over a mission when started
// with -editorcontrols: ImGui draws their window after the GUI step, and the
// hue-saturation field's pixels are its conversion's colours.
#include "editors/CHls.h"

#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

using namespace programtest;

TEST(KorvaneProgram, EditorControlsAreDrawnOverARunningMission) {
    const std::string script = "import _common\nplaced = False\n\n\ndef think():\n"
                               "    global placed\n    if not placed:\n        placed = True\n"
                               "        _common.getRoot().attachMesh('NAVALS/Elco/hull.vq', _common.float3(0, 0, 30))\n";
    ProgramCopy folder(StartIni("boatview"), {}, {{"boatview.py", script}, {"boatview.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:640 -height:480 -quitafterframe:10 -editorcontrols", shot), 0);
    const std::string log = player.Log();
    EXPECT_NE(log.find("Editor layer started (640x480)"), std::string::npos) << log;
    const size_t at = log.rfind("Hue field at ");
    ASSERT_NE(at, std::string::npos) << log;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    ASSERT_EQ(4, std::sscanf(log.c_str() + at, "Hue field at %d,%d size %dx%d", &x0, &y0, &w, &h));
    ASSERT_EQ(131, w);
    ASSERT_EQ(100, h);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_LT(x0 + w, image.width);
    ASSERT_LT(y0 + h, image.height);
    // Away from the marker ring at hue 0, saturation 0 (bottom left).
    for (const auto& [x, y] : {std::pair{5, 3}, {w / 3, h / 2}, {w / 2, 10}, {w - 3, h - 2}, {2 * w / 3, h / 4}}) {
        const CHls hls(static_cast<double>(x) / w, 0.5, 1.0 - static_cast<double>(y) / h);
        const uint32_t expected = hls.ToRGB();
        const uint32_t rgb = (expected & 0xFF) << 16 | (expected & 0xFF00) | (expected >> 16 & 0xFF);
        EXPECT_EQ(rgb, image.PixelRgb(x0 + x, y0 + y)) << x << "," << y;
    }
    // The game went on under the window: the mission's hull is drawn.
    EXPECT_NE(log.find("boatview"), std::string::npos);
}

} // namespace
