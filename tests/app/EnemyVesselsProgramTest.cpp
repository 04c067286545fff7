// The enemy's own warships in the running game: each is spawned in an open
// sea beside targets and left to its naval AI, told only to attack freely.
// It fires every weapon it carries, the log shows its hits by kind and the
// targets' hit points fall. The fast attack boat torpedoes a transport,
// guns a torpedo boat and lays smoke; the escort depth-charges a dived
// submarine and guns a torpedo boat.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::StartIni;

// The mission: the attacker on the enemy's side at the origin heading
// north, then the script's own set-up of its targets (friends, each in
// "targets"), a count of every weapon's shots by socket, and a report every
// hundred frames: the shots, the targets' hit points and the smoke left.
std::string EnemyMission(const std::string& attacker, const std::string& targets)
{
    return "import _common\nimport _environment\nimport _naval\nimport _submarine\n"
           "from _common import float3\nfrom _interactive import RelationType\n"
           "_environment.set('Ocean.xml')\n"
           "root = _common.getRoot()\n\n\n"
           "def place(vessel, side, x, z, dx, dz):\n"
           "    root.attach(vessel)\n    vessel.setRelation(side)\n"
           "    vessel.setPosition(float3(x, 0.0, z))\n    vessel.setDirection(float3(dx, 0.0, dz))\n"
           "    return vessel\n\n\n"
           "attacker = place(_naval.create('" + attacker + "\\\\def.xml', RelationType.Enemy), RelationType.Enemy,"
           " 0.0, 0.0, 0.0, 1.0)\n"
           "targets = []\n" + targets +
           "shots = {}\n\n\n"
           "def counter(name):\n"
           "    def count(projectile):\n        shots[name] += 1\n    return count\n\n\n"
           "for c in attacker.getComponents():\n"
           "    w = c.getWeapon() if hasattr(c, 'getWeapon') else None\n"
           "    if w is not None:\n"
           "        shots[c.getName()] = 0\n        w.signalShotOffToPython.connect(counter(c.getName()))\n"
           "print('enemy: weapons', ' '.join(sorted(shots)), flush=True)\n"
           "start = [t.getHP() for t in targets]\n"
           "smoke = attacker.getRemainSmokeTender()\n"
           "attacker.enableAutoTorpedoAvoiding(True)\n"
           "attacker.freeAttack()\n"
           "frames = 0\n\n\n"
           "def think():\n"
           "    global frames\n    frames += 1\n"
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

TEST(EnemyVesselsProgram, TheFastAttackBoatTorpedoesATransportGunsATorpedoBoatAndLaysSmoke)
{
    // A transport broadside on a kilometre and more ahead, a torpedo boat
    // off the bow; both stopped, and hardy enough to outlast the run.
    const std::string targets =
        "targets.append(place(_naval.create('transport\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " -300.0, 1300.0, 1.0, 0.0))\n"
        "targets.append(place(_naval.create('elco\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " 250.0, 400.0, 1.0, 0.0))\n"
        "for t in targets:\n    t.setHP(1000000)\n";
    const std::string log = Play("sboatfight", EnemyMission("sboat", targets), 1800);
    ExpectInOrder(log, {"Naval created in script - 'sboat\\def.xml'",
                        "enemy: weapons light_gun machine_gun torpedo_tube_port torpedo_tube_starboard",
                        "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string shots = LastReport(log, "enemy: shots");
    for (const char* weapon : {"light_gun=0", "machine_gun=0", "torpedo_tube_port=0", "torpedo_tube_starboard=0"})
        EXPECT_EQ(shots.find(weapon), std::string::npos) << weapon << " never fired: " << shots;
    for (const char* kind : {"' hit by torpedo #", "' hit by shell #", "' hit by bullet #"})
        EXPECT_NE(log.find(kind), std::string::npos) << kind;
    EXPECT_EQ(LastReport(log, "enemy: hit points").find("1000000/1000000"), std::string::npos)
        << LastReport(log, "enemy: hit points");
    EXPECT_EQ(LastReport(log, "enemy: smoke").find("30.0 of 30.0"), std::string::npos) << "she laid smoke";
}

TEST(EnemyVesselsProgram, TheEscortDepthChargesADivedSubmarineAndGunsATorpedoBoat)
{
    // A submarine dived across the escort's course, a torpedo boat off her
    // bow; both stopped, and hardy enough to outlast the run.
    const std::string targets =
        "sub = place(_submarine.create('submarine\\\\def.xml'), RelationType.Friend, 0.0, 450.0, 1.0, 0.0)\n"
        "sub.diving(20.0)\n"
        "targets.append(sub)\n"
        "targets.append(place(_naval.create('elco\\\\def.xml', RelationType.Friend), RelationType.Friend,"
        " -300.0, 500.0, 1.0, 0.0))\n"
        "for t in targets:\n    t.setHP(1000000)\n"
        "attacker.setDetectedObject(sub)\n";
    const std::string log = Play("escortfight", EnemyMission("escort", targets), 2400);
    ExpectInOrder(log, {"Naval created in script - 'escort\\def.xml'",
                        "enemy: weapons deck_gun flak rail_port rail_starboard thrower_port thrower_starboard",
                        "Client destroyed"});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const std::string shots = LastReport(log, "enemy: shots");
    for (const char* weapon : {"deck_gun=0", "flak=0"})
        EXPECT_EQ(shots.find(weapon), std::string::npos) << weapon << " never fired: " << shots;
    EXPECT_NE(log.find("' hit by depth charge #"), std::string::npos);
    for (const char* kind : {"' hit by shell #", "' hit by bullet #"})
        EXPECT_NE(log.find(kind), std::string::npos) << kind;
    EXPECT_EQ(LastReport(log, "enemy: hit points").find("1000000/1000000"), std::string::npos)
        << LastReport(log, "enemy: hit points");
}

} // namespace
