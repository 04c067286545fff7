// Runs the built program as a player would start it and reads its picture back.
#include "platform/window/BmpFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string ProgramPath() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : ".") + "/korvane";
}

int RunProgram(const std::string& arguments, const std::string& screenshot) {
    const std::string command =
        "KORVANE_SCREENSHOT='" + screenshot + "' '" + ProgramPath() + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KorvaneProgram, DrawsTheClearColourAndQuitsAfterFrames) {
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(RunProgram("-windowed -width:320 -height:240 -quitafterframe:3", shot), 0);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {160, 120}, {0, 239}, {319, 239}})
        EXPECT_EQ(image.PixelRgb(x, y), 0x1E508Cu) << x << "," << y;
}

TEST(KorvaneProgram, RefusesMalformedSwitches) {
    testsupport::TempDir dir;
    EXPECT_EQ(RunProgram("-width:wide -quitafterframe:1", dir.str() + "/none.bmp"), 1);
}

} // namespace
