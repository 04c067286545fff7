// The running game's vessels on screen: the torpedo run played twice at a
// constant frame time gives the same picture to the byte, and a torpedo
// boat running at speed in view shows her bow foam.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::ShippedStartIni;
using programtest::StartIni;
using programtest::kPlayTheRoad;

// The screenshot of the program in a folder, after a number of frames.
std::string Shoot(const ProgramCopy& folder, const std::string& shot, int nFrames, std::string& log,
                  const std::string& switches = "")
{
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    const int nExit = player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:" +
                                     std::to_string(nFrames) + switches,
                                 shot);
    EXPECT_EQ(nExit, 0);
    log = player.Log();
    return fs::exists(shot) ? testsupport::readFile(shot) : std::string();
}

TEST(NavalFoamProgram, TheTorpedoRunPlayedTwiceAtAConstantFrameTimeGivesTheSamePicture)
{
    ProgramCopy folder(ShippedStartIni(), {});
    testsupport::TempDir dir;
    std::string firstLog, secondLog;
    // Past the launch at ten seconds: the torpedo runs, the transport's crew
    // and the sea's effects draw from the generator.
    const std::string first = Shoot(folder, dir.str() + "/first.bmp", 230, firstLog, kPlayTheRoad);
    const std::string second = Shoot(folder, dir.str() + "/second.bmp", 230, secondLog, kPlayTheRoad);
    ExpectInOrder(firstLog, {"torpedo_run: torpedo away at 10.", programtest::kDestroyedBanner});
    ExpectInOrder(secondLog, {"torpedo_run: torpedo away at 10.", programtest::kDestroyedBanner});
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two plays of one road at one frame time differ";
}

// A mission of the torpedo boat running at full speed with the camera abeam
// of her, looking at her bow.
std::string RunningBoatMission()
{
    return "import _camera\nimport _common\nimport _environment\nimport _naval\n"
           "from _common import float3\nfrom _interactive import RelationType\nfrom _naval import NavalSpeed\n"
           "_environment.set('Ocean.xml')\n"
           "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
           "_common.getRoot().attach(boat)\n"
           "boat.setSpeed(NavalSpeed.FullForward)\n"
           "_camera.getCamera().setFreeLockOnPolicy(boat, float3(-1.0, -0.25, -0.6))\n"
           "frames = 0\n\n\n"
           "def think():\n"
           "    global frames\n    frames += 1\n"
           "    if frames == 150:\n"
           "        print('foam: speed %.1f' % boat.getSpeed(), flush=True)\n";
}

// The boat's description without its foam emitters.
std::string FoamlessBoat()
{
    std::string text = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata/NAVALS/Elco/def.xml");
    for (size_t at = text.find("<foam_emitter>"); at != std::string::npos; at = text.find("<foam_emitter>")) {
        const size_t end = text.find("</foam_emitter>", at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos)
            break;
        text.erase(at, end + std::string("</foam_emitter>").size() - at);
    }
    return text;
}

TEST(NavalFoamProgram, TheTorpedoBoatsBowFoamShowsWhileSheRunsAtSpeedInView)
{
    const std::vector<std::pair<std::string, std::string>> mission{{"foam.py", RunningBoatMission()},
                                                                   {"foam.xml", "<root/>\n"}};
    ProgramCopy withFoam(StartIni("foam"), {}, mission);
    ProgramCopy without(StartIni("foam"), {}, mission, {{"NAVALS/Elco/def.xml", FoamlessBoat()}});
    testsupport::TempDir dir;
    std::string foamLog, bareLog;
    Shoot(withFoam, dir.str() + "/foam.bmp", 160, foamLog);
    Shoot(without, dir.str() + "/bare.bmp", 160, bareLog);
    ExpectInOrder(foamLog, {"foam: speed ", programtest::kDestroyedBanner});
    EXPECT_EQ(foamLog.find("Traceback"), std::string::npos) << foamLog;
    dxut::BmpImage foam, bare;
    ASSERT_TRUE(dxut::LoadBmp(dir.str() + "/foam.bmp", foam));
    ASSERT_TRUE(dxut::LoadBmp(dir.str() + "/bare.bmp", bare));
    ASSERT_EQ(foam.width, bare.width);
    ASSERT_EQ(foam.height, bare.height);
    // The two plays differ only by the foam: where they differ, the foam's
    // spray is the lighter and the greyer.
    int nSpray = 0;
    for (int y = 0; y < foam.height; ++y)
        for (int x = 0; x < foam.width; ++x) {
            const uint32_t a = foam.PixelRgb(x, y), b = bare.PixelRgb(x, y);
            if (a == b)
                continue;
            const int r = int(a >> 16) & 0xFF, g = int(a >> 8) & 0xFF, bl = int(a) & 0xFF;
            const int lit = r + g + bl;
            const int litBare = int(b >> 16 & 0xFF) + int(b >> 8 & 0xFF) + int(b & 0xFF);
            nSpray += lit > litBare + 30 && std::max({r, g, bl}) - std::min({r, g, bl}) < 60;
        }
    EXPECT_GE(nSpray, 20) << "the bow's spray shows in the picture; " << foamLog.substr(foamLog.find("foam: speed"), 20);
}

} // namespace
