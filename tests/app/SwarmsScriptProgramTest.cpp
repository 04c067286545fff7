// The running game's script-made swarms: a mission started as the auto
// mission loads a swarm description through "_swarms", puts the registry
// into its scene, places and switches a swarm, and the game runs on to its
// end with the registry stepped in the scene.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramFolder;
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

constexpr const char* kMission = R"(import _common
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

frames = 0


def think():
    global frames
    frames += 1
    if frames == 10:
        print('drift: registry still there %s' % (_swarms.getLots() is not None), flush=True)
)";

TEST(SwarmsScriptProgram, AMissionPlacesAndSwitchesASwarmThroughTheScripts)
{
    ProgramFolder folder(StartIni("drift"), {}, {{"drift.py", kMission}, {"drift.xml", "<root/>\n"}},
                         {{"swarms/Drift", kDrift}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir shots;
    const std::string shot = (shots.path() / "drift.bmp").string();
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:20", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"drift\"", "No placed swarm 'nobody'",
                        "drift: same registry True, kept True", "drift: registry still there True",
                        "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    for (const char* complaint : {"cannot be read", "No template swarm", "outside the swarms folder"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint;
}

} // namespace
