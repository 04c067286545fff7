// The running game under the torpedo run's sea: a mission holds its camera
// still below the surface, and the picture is the underwater view's dark
// blue water, not the sky and the sea seen from above.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The water of the shipped sea (0.01, 0.082, 0.192), darkened a little
// toward its black bottom with depth: blue over green over a red near 0.
bool IsUnderWaterBlue(uint32_t rgb) {
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return r <= 8 && g >= 8 && g <= 30 && b >= 25 && b <= 60 && b > g;
}

int CountUnderWaterBlue(const dxut::BmpImage& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += IsUnderWaterBlue(image.PixelRgb(x, y));
    return n;
}

// The camera held level at the depth from the mission's first frame; with
// a frame to surface at, it rises to the height above the sea there.
std::string DiveScript(float fDepth, int nSurfaceAt = 0, float fHeight = 15.0f) {
    return "import _common\nimport _environment\nimport _camera\nfrom _common import float3\n"
           "_environment.set('Ocean.xml')\n"
           "cam = _camera.getCamera()\ncam.setFixedLookPolicy()\nframes = 0\n\n\n"
           "def think():\n"
           "    global frames\n    frames += 1\n"
           "    y = " + std::to_string(fDepth) + "\n"
           "    if " + std::to_string(nSurfaceAt) + " > 0 and frames >= " + std::to_string(nSurfaceAt) + ":\n"
           "        y = " + std::to_string(fHeight) + "\n"
           "    cam.setEye(float3(0.0, y, 0.0))\n"
           "    if frames == 5:\n        print('camera placed', flush=True)\n"
           "    if frames == " + std::to_string(nSurfaceAt) + ":\n        print('camera surfaced', flush=True)\n";
}

dxut::BmpImage RunAt(float fDepth, int nSurfaceAt = 0, int nLastFrame = 40) {
    programtest::ProgramCopy folder(
        programtest::StartIni("undercheck"), {},
        {{"undercheck.py", DiveScript(fDepth, nSurfaceAt)}, {"undercheck.xml", "<root/>\n"}});
    programtest::Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    dxut::BmpImage image;
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:" +
                             std::to_string(nLastFrame),
                         shot),
              0);
    const std::string log = player.Log();
    if (nSurfaceAt > 0)
        programtest::ExpectInOrder(log, {"camera placed", "camera surfaced", programtest::kDestroyedBanner});
    else
        programtest::ExpectInOrder(log, {"camera placed", programtest::kDestroyedBanner});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_TRUE(dxut::LoadBmp(shot, image));
    return image;
}

int CountDifferent(const dxut::BmpImage& a, const dxut::BmpImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            n += a.PixelRgb(x, y) != b.PixelRgb(x, y);
    return n;
}

TEST(UnderWaterProgram, BelowTheSurfaceTheCameraSeesTheWaterAndAboveItDoesNot) {
    const dxut::BmpImage under = RunAt(-30.0f);
    ASSERT_GT(under.width, 0);
    EXPECT_GT(CountUnderWaterBlue(under), under.width * under.height / 3)
        << "centre " << std::hex << under.PixelRgb(under.width / 2, under.height / 2);
    const dxut::BmpImage above = RunAt(15.0f);
    ASSERT_GT(above.width, 0);
    EXPECT_LT(CountUnderWaterBlue(above), above.width * above.height / 20)
        << "centre " << std::hex << above.PixelRgb(above.width / 2, above.height / 2);
}

TEST(UnderWaterProgram, WaterRunsDownTheLensForAMomentAfterTheCameraSurfaces) {
    // Frames at 0.05 s, one think a frame: the shipped trickle runs 1.5 s,
    // 30 frames. The camera surfaces at frame 30 and the picture is taken a
    // third of the trickle later, and again long after it ran off; a camera
    // that never dived shows the same sea on the same frames.
    const dxut::BmpImage dry = RunAt(15.0f, 0, 40);
    const dxut::BmpImage wet = RunAt(-30.0f, 30, 40);
    ASSERT_GT(dry.width, 0);
    ASSERT_GT(wet.width, 0);
    EXPECT_GT(CountDifferent(dry, wet), dry.width * dry.height / 10) << "water runs down the lens";
    const dxut::BmpImage dryLater = RunAt(15.0f, 0, 120);
    const dxut::BmpImage dried = RunAt(-30.0f, 30, 120);
    EXPECT_LT(CountDifferent(dryLater, dried), dryLater.width * dryLater.height / 100) << "and is gone again";
}

} // namespace
