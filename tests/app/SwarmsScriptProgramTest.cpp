// The running game's script-made swarms: a mission started as the auto
// mission loads a swarm description through "_swarms", puts the registry
// into its scene, places and switches a swarm, releases the shipped flock of
// gulls over the sea in front of the camera, and the game runs on to its end
// with the registry stepped and drawn in the scene.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::ReplaceOnce;
using programtest::StartIni;

// Template swarm "Drift" of four fragment units drawn by a facing without a mesh.
constexpr const char* kDrift = R"(<?xml version="1.0"?>
<root>
  <m_vecSwarmStorage><clsid>CSwarm</clsid><m_sName>Drift</m_sName></m_vecSwarmStorage>
  <m_vecUnitFacing><clsid>CUnitFacing</clsid><m_sName>f</m_sName></m_vecUnitFacing>
  <m_vecUnitStorage><clsid>CFragmentUnit</clsid><m_sName>u</m_sName><m_fLifeTime val="1000"/></m_vecUnitStorage>
  <m_vecDescStorage><clsid>SSwarmDesc</clsid><m_sUnitName>u</m_sUnitName><m_sSwarmName>Drift</m_sSwarmName>
    <m_sUnitFacingName>f</m_sUnitFacingName><m_dwUnitCount val="4"/></m_vecDescStorage>
</root>
)";

constexpr const char* kMission = R"(import _camera
import _common
import _environment
import _swarms

if _common.getRoot() is not None:
    _environment.set('Ocean.xml')
    lots = _swarms.create('Drift')
    _common.getRoot().attach(lots)
    lots.putSwarmAtPos('Drift', 'drift', _common.float3(0, 0, 120))
    lots.disableSwarm('drift')
    lots.enableSwarm('drift')
    lots.enableSwarm('nobody')
    print('drift: same registry %s, kept %s' % (lots is _swarms.create('Drift'), _swarms.getLots() is not None),
          flush=True)
    wildlife = _swarms.create('Wildlife')
    wildlife.putSwarmAtPos('Gulls', 'gulls', _common.float3(0, 0, 150))
    print('drift: gulls from the same registry %s' % (wildlife is lots), flush=True)
    _camera.getCamera().setFixedLookPolicy()

frames = 0


def think():
    global frames
    frames += 1
    _camera.getCamera().setEye(_common.float3(0, 30, 0))
    if frames == 10:
        print('drift: registry still there %s' % (_swarms.getLots() is not None), flush=True)
)";

TEST(SwarmsScriptProgram, AMissionPlacesAndSwitchesASwarmThroughTheScripts)
{
    // The shipped skinned effect drawing everything magenta and twenty times
    // its size, so that the gulls show plainly in a small frame; nothing
    // else in this scene is skinned.
    std::string effect = testsupport::readFile(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" /
                                               "Materials" / "dx9c.techniques" / "lit_skinned.fx");
    ASSERT_NO_FATAL_FAILURE(ReplaceOnce(effect, "Skin(POSITION, 1.0)", "Skin(POSITION * 20.0, 1.0)"));
    ASSERT_NO_FATAL_FAILURE(ReplaceOnce(
        effect, "oColour = vec4(vMaterialColor.rgb * texel.rgb * (vAmbient.rgb + vec3(diffuse)), vMaterialColor.a);",
        "oColour = vec4(1.0, 0.0, 1.0, 1.0);"));
    ProgramCopy folder(StartIni("drift"), {}, {{"drift.py", kMission}, {"drift.xml", "<root/>\n"}},
                         {{"swarms/Drift", kDrift}, {"Materials/dx9c.techniques/lit_skinned.fx", effect}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "drift.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:20", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"drift\"", "No placed swarm 'nobody'",
                        "drift: same registry True, kept True", "drift: gulls from the same registry True",
                        "drift: registry still there True",
                        "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    for (const char* complaint : {"cannot be read", "No template swarm", "outside the swarms folder",
                                  "has no mesh 'OBJECTS"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint;
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nGulls = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            nGulls += image.PixelRgb(x, y) == 0xFF00FFu;
    EXPECT_GT(nGulls, 10) << "the gulls over the sea show in the last frame";
}

} // namespace
