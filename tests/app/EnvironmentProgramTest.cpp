// The running game's surroundings: the road's sea is heard from its first
// seconds, the flare shows toward the sun in the picture, an effect the
// environment's post-effect list switches on changes the picture, and the
// shipped night and rain that missions name draw their skies.
#include "core/Vector.h"
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace programtest;

// The sea's sample is a tone no other sample holds.
constexpr double kSeaHertz = 740.0;

TEST(EnvironmentProgram, TheRoadsSeaIsHeardBeforeTheTorpedoLeaves)
{
    testsupport::WaveCapture capture; // set here, inherited by the program
    ProgramCopy folder(ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    // Seven and a half seconds of game time: the torpedo leaves at ten.
    ASSERT_EQ(player.Run(std::string("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:150") + kPlayTheRoad), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : sound initialized", "Environment : loading complete"});
    EXPECT_EQ(log.find("torpedo away at"), std::string::npos) << "the recording ends before the launch";
    ASSERT_TRUE(capture.read());
    const size_t nWindow = capture.rate() / 10;
    const size_t nFrames = capture.channels() ? capture.samples().size() / capture.channels() : 0;
    double fBest = 0.0;
    for (size_t first = 0; first + nWindow <= nFrames; first += nWindow / 2)
        for (unsigned channel = 0; channel < capture.channels(); ++channel) {
            const double fSea = capture.toneLevel(channel, first, nWindow, kSeaHertz);
            const double fBeside = std::max(capture.toneLevel(channel, first, nWindow, kSeaHertz * 0.8),
                                            capture.toneLevel(channel, first, nWindow, kSeaHertz * 1.2));
            if (fSea > 4.0 * fBeside)
                fBest = std::max(fBest, fSea);
        }
    EXPECT_GT(fBest, 40.0) << "the sea's own tone stands out of the recording";
}

// Where the game's first camera looks, as a mission script reads it.
float3 CameraDirection(const std::string& sea)
{
    const std::string script = "import _common\nimport _camera\nimport _environment\n"
                               "if _common.getRoot() is not None:\n"
                               "    _environment.set('SunSea.xml')\n"
                               "frames = 0\n\n\ndef think():\n"
                               "    global frames\n    frames += 1\n"
                               "    if frames == 3:\n"
                               "        d = _camera.getCamera().getDirection()\n"
                               "        print('look %f %f %f' % (d.x, d.y, d.z), flush=True)\n";
    ProgramCopy folder(StartIni("sun"), {}, {{"sun.py", script}, {"sun.xml", "<root/>\n"}},
                         {{"ENVIRONMENTS/SunSea.xml", sea}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:6"), 0);
    const std::string log = player.Log();
    const size_t at = log.find("look ");
    float3 d;
    if (at == std::string::npos || std::sscanf(log.c_str() + at, "look %f %f %f", &d.x, &d.y, &d.z) != 3)
        ADD_FAILURE() << "no direction in the log:\n" << log;
    return d;
}

// The shipped sea with the sun a little above where the camera looks, and
// the flare's bit as asked.
std::string SeaFacingTheSun(std::string sea, const float3& vcLook, bool bFlare)
{
    const float3 toSun = Normalize(float3(vcLook.x, vcLook.y + 0.15f, vcLook.z));
    char light[256];
    std::snprintf(light, sizeof(light),
                  "<dir_light_direction><x val=\"%f\" /><y val=\"%f\" /><z val=\"%f\" /></dir_light_direction>",
                  -toSun.x, -toSun.y, -toSun.z);
    for (size_t at = sea.find("<dir_light_direction>"); at != std::string::npos;
         at = sea.find("<dir_light_direction>", at + 1)) {
        const std::string end = "</dir_light_direction>";
        sea.replace(at, sea.find(end, at) + end.size() - at, light);
    }
    const std::string behaviour = "<behaviour val=\"";
    for (size_t at = sea.find(behaviour); at != std::string::npos; at = sea.find(behaviour, at + 1)) {
        const size_t value = at + behaviour.size();
        const size_t end = sea.find('"', value);
        const unsigned bits = unsigned(std::stoul(sea.substr(value, end - value)));
        if (bits > 0xFF)
            sea.replace(value, end - value, std::to_string(bFlare ? bits | 0x80u : bits & ~0x80u));
    }
    return sea;
}

// The picture of a few frames under an environment a mission names: the
// sea given, or a shipped one when no sea is given.
dxut::BmpImage ShotOf(const std::string& sea, const std::string& name = "SunSea.xml")
{
    const std::string script = "import _common\nimport _environment\n"
                               "if _common.getRoot() is not None:\n"
                               "    _environment.set('" + name + "')\n"
                               "frames = 0\n\n\ndef think():\n    global frames\n    frames += 1\n";
    std::vector<std::pair<std::string, std::string>> data;
    if (!sea.empty())
        data.emplace_back("ENVIRONMENTS/" + name, sea);
    ProgramCopy folder(StartIni("sun"), {}, {{"sun.py", script}, {"sun.xml", "<root/>\n"}}, data);
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:8", shot), 0);
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
    dxut::BmpImage image;
    EXPECT_TRUE(dxut::LoadBmp(shot, image));
    return image;
}

// With the sun in the picture the flare's sprites brighten it; the same
// frames without the flare's bit stay as they are.
TEST(EnvironmentProgram, TheFlareShowsTowardTheSun)
{
    const std::string shipped = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/ENVIRONMENTS/Ocean.xml");
    const float3 vcLook = CameraDirection(SeaFacingTheSun(shipped, float3(0.0f, 0.0f, 1.0f), false));
    ASSERT_GT(Length(vcLook), 0.5f);
    const dxut::BmpImage plain = ShotOf(SeaFacingTheSun(shipped, vcLook, false));
    const dxut::BmpImage flared = ShotOf(SeaFacingTheSun(shipped, vcLook, true));
    ASSERT_EQ(plain.width, flared.width);
    ASSERT_EQ(plain.height, flared.height);
    const auto sum = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
    int nBrighter = 0, nDarker = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const int d = sum(flared.PixelRgb(x, y)) - sum(plain.PixelRgb(x, y));
            nBrighter += d > 12;
            nDarker += d < -12;
        }
    EXPECT_GT(nBrighter, plain.width * plain.height / 50) << "the sprites show";
    EXPECT_EQ(nDarker, 0) << "a flare only adds light";
}

// The shipped sea's list with its old television switched on: the picture
// of blue sky and green-blue sea leaves the camera grey from edge to edge.
// The third-person HUD's bar along the bottom is drawn over the effect:
// only the picture above it counts.
TEST(EnvironmentProgram, TheListsSwitchedOnEffectTurnsThePictureGrey)
{
    std::string sea = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/ENVIRONMENTS/Ocean.xml");
    const std::string off = "<name>old_tv</name>\n\t\t\t\t<enabled val=\"0\" />";
    int nLists = 0;
    for (size_t at = sea.find(off); at != std::string::npos; at = sea.find(off, at + 1), ++nLists)
        sea.replace(at, off.size(), "<name>old_tv</name>\n\t\t\t\t<enabled val=\"1\" />");
    ASSERT_EQ(nLists, 2) << "both renderers' lists hold the old television";
    const dxut::BmpImage image = ShotOf(sea);
    ASSERT_GT(image.width, 0);
    const int nAboveTheBar = image.height * 3 / 4;
    int nGrey = 0;
    for (int y = 0; y < nAboveTheBar; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            nGrey += std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
        }
    EXPECT_GT(nGrey, image.width * nAboveTheBar * 99 / 100);
}

int Sum(uint32_t c)
{
    return int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF);
}

// The sky in the picture's top fifth: its mean brightness (the sum of the
// channels) and how many of its pixels stand far above that mean.
struct TopFifth {
    double fMean = 0.0;
    int nPoints = 0;
    int nAll = 0;
};

TopFifth SkyOf(const dxut::BmpImage& image)
{
    TopFifth sky;
    long nSum = 0;
    for (int y = 0; y < image.height / 5; ++y)
        for (int x = 0; x < image.width; ++x, ++sky.nAll)
            nSum += Sum(image.PixelRgb(x, y));
    sky.fMean = sky.nAll ? double(nSum) / sky.nAll : 0.0;
    for (int y = 0; y < image.height / 5; ++y)
        for (int x = 0; x < image.width; ++x)
            sky.nPoints += Sum(image.PixelRgb(x, y)) > sky.fMean + 120.0;
    return sky;
}

// Night.xml: a dark sky with bright star points, far darker than the day's;
// Rain.xml: the sea under a dimmer, greyer day.
TEST(EnvironmentProgram, TheNightAndTheRainThatMissionsNameDrawTheirSkies)
{
    const dxut::BmpImage day = ShotOf("", "Ocean.xml");
    const dxut::BmpImage night = ShotOf("", "Night.xml");
    const dxut::BmpImage rain = ShotOf("", "Rain.xml");
    ASSERT_GT(day.width, 0);
    ASSERT_EQ(night.width, day.width);
    ASSERT_EQ(rain.width, day.width);
    const TopFifth daySky = SkyOf(day), nightSky = SkyOf(night);
    EXPECT_LT(nightSky.fMean, 90.0) << "the night sky is dark";
    EXPECT_LT(nightSky.fMean, daySky.fMean / 3.0);
    EXPECT_GE(nightSky.nPoints, 2) << "stars";
    EXPECT_LT(nightSky.nPoints, nightSky.nAll / 20) << "points, not a lit sky";
    // Rain: the sky's colour drained towards grey and the picture dimmer.
    const auto spread = [](const dxut::BmpImage& image) {
        long n = 0;
        for (int y = 0; y < image.height / 5; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint32_t c = image.PixelRgb(x, y);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                n += std::max({r, g, b}) - std::min({r, g, b});
            }
        return n;
    };
    EXPECT_LT(spread(rain), spread(day)) << "a greyer sky";
    long nDay = 0, nRain = 0;
    for (int y = 0; y < day.height * 3 / 4; ++y)
        for (int x = 0; x < day.width; ++x) {
            nDay += Sum(day.PixelRgb(x, y));
            nRain += Sum(rain.PixelRgb(x, y));
        }
    EXPECT_LT(nRain, nDay) << "a dimmer picture";
}

} // namespace
