// The real program over its campaign holder mission shows the campaign page:
// the shipped campaign read through the mission manager, its first mission
// (the torpedo run) chosen with its picture and the grey stars of a mission
// never played, as the screenshot shows them.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The colours the skin tool paints: the torpedo run's picture and a grey
// star.
constexpr uint32_t kTorpedoRunPicture = 0x2060A0u;
constexpr uint32_t kGreyStar = 0x808080u;

int CountColour(const dxut::BmpImage& image, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.PixelRgb(x, y) == rgb;
    return n;
}

TEST(CampaignProgram, TheCampaignHolderShowsTheFirstMissionsBriefing) {
    programtest::ProgramCopy folder(programtest::StartIni("empty"), {});
    programtest::Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -quitafterframe:6", shot), 0);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    programtest::ExpectInOrder(player.Log(), {"Loading menu or automission \"empty\"", programtest::kDestroyedBanner});
    // The picture covers 43.5 x 43 of the screen's 100 x 100, less its
    // lighter band and its frame.
    EXPECT_GT(CountColour(image, kTorpedoRunPicture), 320 * 240 / 10) << "the torpedo run's picture";
    EXPECT_GT(CountColour(image, kGreyStar), 4) << "its stars, never played";
}

} // namespace
