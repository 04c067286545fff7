// The enemy's own warships in the running game, each spawned in an open sea
// beside targets and left to its naval AI. The fast attack boat, attacking
// freely, turns her machine gun on a torpedo boat, and told to attack a
// transport she runs in on it firing her light gun, whose shells strike it,
// and looses a torpedo; with an enemy ship astern she lays smoke; the escort, attacking freely,
// depth-charges a dived submarine from her throwers and rails and fires her
// deck gun and flak. The log shows the hits by kind and the targets' hit
// points fall.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// The mission: the attacker on the enemy's side at the origin heading
// north, told to attack freely; then the script's own set-up of its targets
// (friends, each in "targets") and its orders(frames), called each frame; a
// count of every weapon's shots by socket, and a report every hundred
// frames: the shots, the targets' hit points and the smoke left.
std::string EnemyMission(const std::string& attacker, const std::string& targets)
{
    return "import _common\nimport _environment\nimport _naval\nimport _submarine\n"
           "from _common import float3\nfrom _interactive import RelationType\nfrom _naval import AttackType\n"
           "_environment.set('Ocean.xml')\n"
           "root = _common.getRoot()\n\n\n"
           "def place(vessel, side, x, z, dx, dz):\n"
           "    root.attach(vessel)\n    vessel.setRelation(side)\n"
           "    vessel.setPosition(float3(x, 0.0, z))\n    vessel.setDirection(float3(dx, 0.0, dz))\n"
           "    return vessel\n\n\n"
           "attacker = place(_naval.create('" + attacker + "\\\\def.xml', RelationType.Enemy), RelationType.Enemy,"
           " 0.0, 0.0, 0.0, 1.0)\n"
           "targets = []\n" + targets +
           "shots = {}\nweapons = {}\n"
           "for c in attacker.getComponents():\n"
           "    w = c.getWeapon() if hasattr(c, 'getWeapon') else None\n"
           "    if w is not None:\n"
           "        shots[c.getName()] = 0\n        weapons[c.getName()] = [w, w.getLastShootTime()]\n"
           "print('enemy: weapons', ' '.join(sorted(shots)), flush=True)\n"
           "start = [t.getHP() for t in targets]\n"
           "smoke = attacker.getRemainSmokeTender()\n"
           "attacker.enableAutoTorpedoAvoiding(True)\n"
           "attacker.freeAttack()\n"
           "frames = 0\n\n\n"
           "def think():\n"
           "    global frames\n    frames += 1\n"
           // A weapon's last shot time moves on with each shot (a burst
           // counts once a frame).
           "    for name, seen in weapons.items():\n"
           "        t = seen[0].getLastShootTime()\n"
           "        if t != seen[1]:\n            seen[1] = t\n            shots[name] += 1\n"
           "    orders(frames)\n"
           "    if frames % 100 == 0:\n"
           "        print('enemy: shots', ' '.join('%s=%d' % (k, shots[k]) for k in sorted(shots)), flush=True)\n"
           "        print('enemy: hit points', ' '.join('%.0f/%.0f' % (t.getHP(), s) for t, s in zip(targets, start)),"
           " flush=True)\n"
           "        print('enemy: smoke %.1f of %.1f' % (attacker.getRemainSmokeTender(), smoke), flush=True)\n"
           "        print('enemy: at %.0f %.0f' % (attacker.getPosition().x, attacker.getPosition().z), flush=True)\n";
}

// The last report's line that starts so, from the log.
std::string LastReport(const std::string& log, const std::string& start)
{
    const size_t at = log.rfind(start);
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// Runs the mission for the frames given at a tenth of a second a frame and
// returns the log.
std::string Play(const std::string& name, const std::string& script, int nFrames)
{
    ProgramCopy folder(StartIni(name), {}, {{name + ".py", script}, {name + ".xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.1 -quitafterframe:" +
                         std::to_string(nFrames)),
              0);
    return player.Log();
}

// Shots of the weapon in the last report: "name=count".
int ShotsOf(const std::string& report, const std::string& weapon)
{
    const size_t at = report.find(" " + weapon + "=");
    return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + weapon.size() + 2);
}

TEST(EnemyVesselsProgram, TheFastAttackBoatGunsATorpedoBoatAndGunsAndTorpedoesATransport)
{
    // A torpedo boat off her bow, stopped and hardy enough to outlast the
    // run: her machine gun fires at it. The torpedo boat's own guns answer,
    // so the torpedo attack is a run of its own.
    const std::string boat =
        "boat = place(_naval.create('elco\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " 250.0, 400.0, 1.0, 0.0)\n"
        "targets += [boat]\n"
        "boat.setHP(1000000)\n\n\n"
        "def orders(frames):\n    pass\n\n\n";
    const std::string gunLog = Play("sboatguns", EnemyMission("sboat", boat), 400);
    EXPECT_EQ(gunLog.find("Traceback"), std::string::npos) << gunLog;
    const std::string gunShots = LastReport(gunLog, "enemy: shots");
    EXPECT_GT(ShotsOf(gunShots, "machine_gun"), 0) << gunShots;

    // A transport broadside on a mile dead ahead, stopped and as hardy: told
    // to attack it with her torpedoes she runs in on it, her light gun
    // firing, and fires a tube.
    const std::string transport =
        "transport = place(_naval.create('transport\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " 0.0, 1600.0, 1.0, 0.0)\n"
        "targets += [transport]\n"
        "transport.setHP(1000000)\n"
        "attacking = False\n\n\n"
        "def orders(frames):\n"
        "    global attacking\n"
        "    if not attacking and frames > 10:\n"
        "        attacking = True\n"
        "        attacker.attack(transport, AttackType.Torpedo)\n"
        "        print('enemy: attack the transport', flush=True)\n\n\n";
    const std::string log = Play("sboatfight", EnemyMission("sboat", transport), 1500);
    ExpectInOrder(log, {"Naval created in script - 'sboat\\def.xml'",
                        "enemy: weapons light_gun machine_gun torpedo_tube_port torpedo_tube_starboard",
                        "enemy: attack the transport", "' hit by shell #", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string shots = LastReport(log, "enemy: shots");
    EXPECT_GT(ShotsOf(shots, "light_gun"), 0) << shots;
    EXPECT_GT(ShotsOf(shots, "torpedo_tube_port") + ShotsOf(shots, "torpedo_tube_starboard"), 0) << shots;
    EXPECT_NE(log.find("'Transport' hit by shell #"), std::string::npos);
    // The transport's hit points fell.
    const std::string points = LastReport(log, "enemy: hit points");
    EXPECT_EQ(points.find("1000000/1000000\""), std::string::npos) << points;
}

TEST(EnemyVesselsProgram, TheFastAttackBoatLaysSmokeWithAnEnemyShipAstern)
{
    // A transport broadside on a mile dead ahead and an escort steaming
    // after her from astern, both hardy enough to outlast the run: she
    // covers her attack with smoke and turns her light gun on the escort.
    const std::string targets =
        "transport = place(_naval.create('transport\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " 0.0, 1600.0, 1.0, 0.0)\n"
        "escort = place(_naval.create('escort\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " 0.0, -400.0, 0.0, 1.0)\n"
        "targets += [transport, escort]\n"
        "for t in targets:\n    t.setHP(1000000)\n\n\n"
        "def orders(frames):\n    pass\n\n\n";
    const std::string log = Play("sboatsmoke", EnemyMission("sboat", targets), 1500);
    ExpectInOrder(log, {"Naval created in script - 'sboat\\def.xml'", "Naval created in script - 'escort\\def.xml'",
                        "enemy: smoke ", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string smoke = LastReport(log, "enemy: smoke");
    // What is left of a full generator.
    EXPECT_NE(smoke.find(" of 1.0"), std::string::npos) << smoke;
    EXPECT_EQ(smoke.find("enemy: smoke 1.0 of"), std::string::npos) << "her smoke generator ran: " << smoke;
    EXPECT_GT(ShotsOf(LastReport(log, "enemy: shots"), "light_gun"), 0) << LastReport(log, "enemy: shots");
}

TEST(EnemyVesselsProgram, TheEscortDepthChargesADivedSubmarineAndFiresHerGuns)
{
    // A submarine diving across the escort's course, which her AI is told
    // of, and a torpedo boat off her bow, both stopped and hardy enough to
    // outlast the run.
    const std::string targets =
        "sub = place(_submarine.create('submarine\\\\def.xml'), RelationType.Friend, 0.0, 450.0, 1.0, 0.0)\n"
        "sub.diving(20.0)\n"
        "boat = place(_naval.create('elco\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " -300.0, 500.0, 1.0, 0.0)\n"
        "targets += [sub, boat]\n"
        "for t in targets:\n    t.setHP(1000000)\n"
        "attacker.setDetectedObject(sub)\n\n\n"
        "def orders(frames):\n    pass\n\n\n";
    const std::string log = Play("escortfight", EnemyMission("escort", targets), 2400);
    ExpectInOrder(log, {"Naval created in script - 'escort\\def.xml'",
                        "enemy: weapons deck_gun flak rail_port rail_starboard thrower_port thrower_starboard",
                        "'Submarine' hit by depth charge #", "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string shots = LastReport(log, "enemy: shots");
    EXPECT_GT(ShotsOf(shots, "deck_gun"), 0) << shots;
    EXPECT_GT(ShotsOf(shots, "flak"), 0) << shots;
    EXPECT_GT(ShotsOf(shots, "thrower_port") + ShotsOf(shots, "thrower_starboard"), 0) << shots;
    EXPECT_GT(ShotsOf(shots, "rail_port") + ShotsOf(shots, "rail_starboard"), 0) << shots;
    // The submarine's hit points fell.
    const std::string points = LastReport(log, "enemy: hit points");
    EXPECT_EQ(points.find("points 1000000/1000000"), std::string::npos) << points;
}

} // namespace
