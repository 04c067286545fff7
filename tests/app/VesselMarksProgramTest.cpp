// The marks the running game hangs over its vessels: in the torpedo run,
// with the transport's info bar switched on by the mission, the third-person
// view shows the bar's red fill over the transport; once it has sunk the bar
// is gone.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace programtest;

bool BarRed(uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r > 200 && g < 60 && b < 60;
}

// The longest horizontal run of the bar's red in the picture.
int LongestRedRun(const dxut::BmpImage& picture) {
    int longest = 0;
    for (int y = 0; y < picture.height; ++y) {
        int run = 0;
        for (int x = 0; x < picture.width; ++x) {
            run = BarRed(picture.PixelRgb(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The road's transport carries its info bar from the start.
std::string ScriptWithTheTransportsBar() {
    const fs::path shipped = fs::path(BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    const std::string divide = "        target.signalDivide.connect(onTargetBroken)\n";
    const size_t at = script.find(divide);
    if (at == std::string::npos)
        return {};
    script.insert(at + divide.size(), "        target.toggleInfoBar(True)\n        say('bar on')\n");
    return script;
}

TEST(KorvaneProgram, TheTransportsInfoBarStandsOverItUntilItSinks) {
    const std::string script = ScriptWithTheTransportsBar();
    ASSERT_FALSE(script.empty());
    const fs::path shipped = fs::path(BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(StartIni("bars"), {},
                         {{"bars.py", script}, {"bars.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    testsupport::TempDir dir;
    // The bar is a third of a screen unit high: a picture of 480 rows gives
    // it more than a row.
    const struct {
        int frame;
        bool barShown;
    } shots[] = {{100, true}, {1300, false}};
    for (const auto& shot : shots) {
        Player player;
        player.UseDefaults();
        player.UseOwnDisplay();
        player.SetProgram(folder.Program().string());
        const std::string file = dir.str() + "/shot" + std::to_string(shot.frame) + ".bmp";
        ASSERT_EQ(player.Run("-windowed -width:640 -height:480 -constantframetime:0.05 -quitafterframe:" +
                                 std::to_string(shot.frame),
                             file),
                  0);
        const std::string log = player.Log();
        EXPECT_NE(log.find("torpedo_run: bar on"), std::string::npos) << log;
        EXPECT_NE(log.find("In-game screen current for \"bars\" (HUD mode 3)"), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        if (!shot.barShown)
            ExpectInOrder(log, {"torpedo_run: torpedo away at 10.", "torpedo_run: target sunk at "});
        dxut::BmpImage picture;
        ASSERT_TRUE(dxut::LoadBmp(file, picture));
        const int run = LongestRedRun(picture);
        if (shot.barShown)
            EXPECT_GT(run, 40) << "the bar's red fill, an eighth of the picture wide";
        else
            EXPECT_LT(run, 10) << "the sunk transport's bar has gone";
    }
}

} // namespace
