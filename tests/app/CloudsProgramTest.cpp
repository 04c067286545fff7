// The running game under the shipped ocean's clouds: the torpedo run
// builds the cloud layer and its shadows with the environment and the last
// frame shows clouds in the sky over the run.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// A cloud's grey or white: bright, with little more blue than red, where
// the day sky is clearly bluer.
bool IsCloudColour(uint32_t c)
{
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return r > 150 && g > 150 && b - r < 20;
}

TEST(CloudsProgram, TheTorpedoRunDrawsItsCloudsOverTheSea)
{
    // The shipped ocean sets its Clouds bit (1024) for both renderers.
    const std::string ocean = testsupport::readFile(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" /
                                                    "ENVIRONMENTS" / "Ocean.xml");
    const std::string behaviour = "<behaviour val=\"";
    int nCloudy = 0;
    for (size_t at = ocean.find(behaviour); at != std::string::npos; at = ocean.find(behaviour, at + 1)) {
        const size_t value = at + behaviour.size();
        const unsigned bits = unsigned(std::stoul(ocean.substr(value, ocean.find('"', value) - value)));
        // Only the environment's own bits: the sea surface's are few.
        nCloudy += bits > 0xFF && (bits & 1024u) != 0;
    }
    EXPECT_EQ(nCloudy, 2) << "both renderers' environments";
    ProgramCopy folder(StartIni("training/torpedo_run", ""), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "clouds.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:20", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : sea initialized", "Environment : clouds initialized",
                        "Environment : loading complete", "Client destroyed"});
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nCloud = 0;
    for (int y = 0; y < image.height / 2; ++y)
        for (int x = 0; x < image.width; ++x)
            nCloud += IsCloudColour(image.PixelRgb(x, y));
    EXPECT_GT(nCloud, 20) << "cloud pixels in the top half";
}

} // namespace
