// The running game's mission scripts fire a boat's weapons through
// "_weapon": the torpedo boat's twin machine guns, manned by her crew, open
// fire on the script's order, their tracers show and a transport they hit
// loses hit points; a shipped weapon in a socket of the test's own fires
// too.
#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// The shipped torpedo boat with one weapon more, on its cabin roof.
std::string ArmedBoatDef()
{
    std::string text = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata/NAVALS/Elco/def.xml");
    const std::string component = "\t<component>\n\t\t<clsid>weapon_socket</clsid>\n\t\t<ref>weapon.xml</ref>\n"
                                  "\t</component>\n";
    const size_t at = text.find("\t<exhaust_emitter>");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.insert(at, component);
    return text;
}

// The socket of that weapon: a shipped weapon of a kind, turning all round.
std::string WeaponSocket(const std::string& kind, const std::string& weapon)
{
    return "<?xml version=\"1.0\"?>\n<root>\n\t<name>" + weapon + "</name>\n\t<locator>cabin</locator>\n"
           "\t<hull_part val=\"0\"/>\n\t<object>\n\t\t<clsid>" + kind + "</clsid>\n\t\t<ref>\\WEAPONS\\" + weapon +
           "\\def.xml</ref>\n\t</object>\n\t<min_yaw val=\"-180\"/>\n\t<max_yaw val=\"180\"/>\n</root>\n";
}

// Pixels of a tracer's glow over the sky: red saturated and well above the
// other two (the day sky is bluish, the sea and the hull grey).
int TracerPixelsAboveHorizon(const dxut::BmpImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height / 2; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            n += r >= 0xF0 && r > g + 20 && r > b + 20;
        }
    return n;
}

// The hit points the script logged, in order.
std::vector<float> LoggedHitPoints(const std::string& log)
{
    std::vector<float> values;
    const std::string key = "gunfire: target hp ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        values.push_back(std::strtof(log.c_str() + at + key.size(), nullptr));
    return values;
}

TEST(GunfireProgram, TheBoatsTwinGunsOpenFireOnTheScriptsOrderTheirTracersShowAndATransportLosesHitPoints)
{
    // The port pair fires up and ahead, away from the camera behind the
    // boat, so its tracers cross the sky; the starboard pair at a transport
    // lying across the bow.
    const std::string script =
        "import _camera\nimport _common\nimport _environment\nimport _naval\n"
        "from _common import float3\nfrom _interactive import RelationType\n"
        "_environment.set('Ocean.xml')\n"
        "root = _common.getRoot()\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "root.attach(boat)\n"
        "target = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
        "root.attach(target)\n"
        "target.setPosition(float3(0.0, 0.0, 250.0))\n"
        "target.setDirection(float3(1.0, 0.0, 0.0))\n"
        "guns = {}\n"
        "for c in boat.getComponents():\n"
        "    w = c.getWeapon() if hasattr(c, 'getWeapon') else None\n"
        "    if w is not None and w.isLightGun():\n"
        "        guns[w.getName()] = w\n"
        "print('gunfire: guns', ' '.join(sorted(guns)), flush=True)\n"
        "for gun in guns.values():\n"
        "    gun.setUnlimitedAmmo()\n"
        "guns['mg_port'].setTarget(float3(-90.0, 22.0, 250.0))\n"
        "guns['mg_starboard'].setTarget(target)\n"
        "_camera.getCamera().setFreeLockOnPolicy(boat)\n"
        "frames = 0\nsunk = []\nlastHP = [None]\n"
        "target.signalDead.connect(lambda: sunk.append(1))\n\n\n"
        "def think():\n"
        "    global frames\n    frames += 1\n"
        // Each change of the transport's hit points while she floats.
        "    if not sunk and target.getHP() != lastHP[0]:\n"
        "        lastHP[0] = target.getHP()\n"
        "        print('gunfire: target hp %.1f' % lastHP[0], flush=True)\n"
        "    if frames == 40:\n"
        "        for gun in guns.values():\n"
        "            gun.startFire()\n"
        "        print('gunfire: open fire', flush=True)\n"
        "    elif frames == 100:\n"
        "        print('gunfire: shot', ' '.join(str(guns[n].wasAShoot()) for n in sorted(guns)), flush=True)\n";
    ProgramCopy folder(StartIni("gunfire"), {}, {{"gunfire.py", script}, {"gunfire.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:140", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"gunfire: guns mg_port mg_starboard", "gunfire: target hp ", "gunfire: open fire",
                        "gunfire: shot True True", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::vector<float> hp = LoggedHitPoints(log);
    ASSERT_GE(hp.size(), 2u) << "her hit points changed under fire";
    EXPECT_FLOAT_EQ(hp.front(), 6000.0f);
    EXPECT_LT(hp.back(), hp.front()) << "the starboard pair's rounds hit the transport";
    // Her plating takes the machine guns' rounds: she is still afloat.
    EXPECT_GT(hp.back(), 0.0f);
    // Every fifth round of a belt is a tracer: after three seconds of fire
    // several fly along the port pair's path, each a glowing streak at least
    // a couple of pixels across even a few hundred metres off.
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    EXPECT_GE(TracerPixelsAboveHorizon(image), 8) << "tracer streaks over the sky";
}

TEST(GunfireProgram, AMissionsRocketRailAndABombDroppedOnATransportBothExplode)
{
    const std::string script =
        "import _camera\nimport _common\nimport _environment\nimport _naval\n"
        "from _common import float3\nfrom _interactive import RelationType\n"
        "_environment.set('Ocean.xml')\n"
        "root = _common.getRoot()\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "root.attach(boat)\n"
        "target = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
        "root.attach(target)\n"
        "target.setPosition(float3(0.0, 0.0, 250.0))\n"
        "target.setDirection(float3(1.0, 0.0, 0.0))\n"
        "rails = []\n"
        "for c in boat.getComponents():\n"
        "    w = c.getWeapon() if hasattr(c, 'getWeapon') else None\n"
        "    if w is not None and w.isRocketLauncher():\n"
        "        rails.append(w)\n"
        "print('salvo: rails', len(rails), flush=True)\n"
        "rail = rails[0]\n"
        "away = []\n"
        "rail.signalShotOffToPython.connect(lambda rocket: away.append(1))\n"
        "_camera.getCamera().setFreeLockOnPolicy(boat)\n"
        "frames = 0\n\n\n"
        "def think():\n"
        "    global frames\n    frames += 1\n"
        "    if frames == 40:\n"
        "        rail.setTarget(target)\n        rail.startFire()\n        print('salvo: fire', flush=True)\n"
        "    elif frames == 60:\n"
        "        bomb = target.bombNaval(float3(0.0, 30.0, 0.0))\n"
        "        print('salvo: bomb', type(bomb).__name__, bomb.ownerIs(None), bomb.getRelation() == RelationType.Friend,"
        " flush=True)\n"
        "    elif frames == 200:\n"
        "        print('salvo: rockets away', len(away), flush=True)\n";
    ProgramCopy folder(StartIni("salvo"), {}, {{"salvo.py", script}, {"salvo.xml", "<root/>\n"}},
                         {{"NAVALS/Elco/def.xml", ArmedBoatDef()},
                          {"NAVALS/Elco/weapon.xml", WeaponSocket("rocket_launcher", "RocketRail")}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:220"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"salvo: rails 1", "salvo: fire", "salvo: bomb AirBomb True True", "salvo: rockets away",
                        "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_NE(log.find("Rocket 'Kate_Rocket' explodes at "), std::string::npos) << "a rocket of the rail went off";
    EXPECT_NE(log.find("Air bomb 'Air_Bomb_250' explodes at "), std::string::npos) << "the bomb went off";
    EXPECT_EQ(log.find("salvo: rockets away 0"), std::string::npos) << "the rail fired";
}

} // namespace
