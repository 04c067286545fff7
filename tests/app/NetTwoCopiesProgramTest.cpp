// Two copies of the real program on this machine play one network game: the
// first hosts it from the network page, the second finds it from its server
// list, joins it and loads the mission the host sends. Each player clicks
// only the main menu's network button; the rest is the page's own script,
// extended for the case, which acts at the pointer's next move once the page
// has opened. The host sets up players against one bot, the bot in a torpedo
// boat and the players free to take a transport. The joined copy's player
// picks his name, side and the transport on the respawn screen, respawns by
// a click, and the bot's boat torpedoes his transport: the joined copy binds
// the server's torpedo to its own shot and sinks its copy of the transport
// where the server's sank. A third copy, built to cheat, joins then and
// sends the server what its player may not send: it is cut off and changes
// nothing.
#include "NetCopyFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using programtest::NetCopy;
using programtest::Player;
using programtest::ScreenPlayer;

// The skin's colour of a chosen entry on the hosting page.
constexpr uint32_t kTwoCopiesChosenEntry = 0xFF8000u;
// The respawn screen's list rows: the first plain one and a selected one,
// and where the page script puts the ship list (GUI units).
constexpr uint32_t kTwoCopiesPlainRow = 0x604060u;
constexpr uint32_t kTwoCopiesChosenRow = 0x00C0C0u;
constexpr float kTwoCopiesShipColumn = 15.0f;
constexpr float kTwoCopiesShipListTop = 12.0f;
constexpr float kTwoCopiesShipListBottom = 52.0f;

// The page opens on its server list (its second tab); the first move of the
// pointer after that turns to the hosting tab, sets players against one bot
// and adds the transport to the players' ships (the bots keep the first, the
// torpedo boat); a move once the file named by the environment is there
// creates the game.
const char* const kHostingScript = R"(

import os

hostStage = [0]


def armHosting():
    if hostStage[0] == 0:
        hostStage[0] = 1


def hostAtMove(*point):
    if hostStage[0] == 1:
        hostStage[0] = 2
        page.mainTab.getTabButton(0).signalClick.emit()
        page.scSoGameModeType.selEntry(2)
        page.scGrMaxPing.setText('1')
        page.scNsCont.show()
        page.scNsLeftLC.selEntry(3)
        page.scNsToRight.signalClick.emit()
        print('netpage: hosting set, ships %s' % page.scNsAddedLbl.getText(), flush=True)
    elif hostStage[0] == 2 and os.path.exists(os.environ.get('NETRUN_GO_FLAG', '')):
        hostStage[0] = 3
        page.scNsCont.hide()
        page.scCreateBt.signalClick.emit()


page.mainTab.getTabButton(1).signalClick.connect(armHosting)
page.root.signalMouseMove.connect(hostAtMove)
)";

// Both copies run on one machine: the local network's search finds the
// hosting copy. At the first move of the pointer once the page has opened,
// the filter is the local network's and the search runs again, as the
// REFRESH button has it; once the server is found (its row alone in the
// table and its rules shown beside it), the next move selects that row and
// connects.
const char* const kJoiningScript = R"(

joinArmed = [False]
searched = [False]
joinSent = [False]


def armJoining():
    joinArmed[0] = True


def joinAtMove(*point):
    if not joinArmed[0] or joinSent[0]:
        return
    if not searched[0]:
        searched[0] = True
        page.ftFavorites.setDown(False)
        page.ftLAN.setDown(True)
        page.slRefreshBt.signalClick.emit()
        return
    if page.slTableCont.getRowCount() != 1 or page.slSiLeftCont.getNumChilds() == 0:
        return
    joinSent[0] = True
    page.slTableCont.selectRow(0)
    page.slConnectBt.signalClick.emit()


page.mainTab.getTabButton(1).signalClick.connect(armJoining)
page.root.signalMouseMove.connect(joinAtMove)
)";

// The respawn screen opens when the joined copy's mission has loaded; the
// first move of the pointer over it once it has listed its ships fills in
// the name, takes the first side (the players') and the second of its ships
// (the transport); a move once the file named by the environment is there
// respawns.
const char* const kRespawnScript = R"(

import os

respawnStage = [0]


def respawnAtMove(*point):
    if page.accNavals.getRowCount() == 0:
        return
    if respawnStage[0] == 0:
        respawnStage[0] = 1
        page.playerNameEB.setText('Joiner')
        page.sideDrop.selEntry(0)
        page.accNavals.selectRow(1)
        print('netrespawn: picked among %d ships' % page.accNavals.getRowCount(), flush=True)
    elif respawnStage[0] == 1 and os.path.exists(os.environ.get('NETRUN_GO_FLAG', '')):
        respawnStage[0] = 2
        page.selectBt.signalClick.emit()
        print('netrespawn: respawn chosen', flush=True)
    elif respawnStage[0] == 2 and os.path.exists(os.environ.get('NETRUN_AGAIN_FLAG', '')):
        respawnStage[0] = 3
        page.selectBt.signalClick.emit()
        print('netrespawn: respawn chosen again', flush=True)


page.root.signalMouseMove.connect(respawnAtMove)


# Once the file named by the environment appears, a word of how far the
# player's own vessel has come since, as this copy shows it: the game's
# think runs it each frame.
import common.input
import interactive.think

HELM_FLAG = os.environ.get('NETRUN_HELM_FLAG', '')
joinRun = {'from': None, 'told': False}


def joinRunStep():
    if joinRun['told'] or not HELM_FLAG or not os.path.exists(HELM_FLAG):
        return
    vessel = common.input.player
    if vessel is None:
        return
    at = vessel.getPosition()
    if joinRun['from'] is None:
        joinRun['from'] = at
        return
    start = joinRun['from']
    moved = ((at.x - start.x) ** 2 + (at.z - start.z) ** 2) ** 0.5
    if moved > 3.0:
        joinRun['told'] = True
        print('joinrun: own vessel moved %.1f m' % moved, flush=True)


if not getattr(interactive.think, 'joinRunHooked', False):
    interactive.think.joinRunHooked = True
    _joinRunThink = interactive.think.think

    def joinRunThink():
        _joinRunThink()
        joinRunStep()

    interactive.think.think = joinRunThink
)";

// The host's mission: the shipped strait, and a torpedo run of the bot's
// boat at the joined player's vessel once the file named by the environment
// appears. Every vessel keeps out of battle, and the bot's boat waits far
// out of the joined player's way till then; when the file appears the
// target is put broadside 150 m ahead of the boat, and after two seconds of
// that the boat's tubes fire at it. The bot's vessel is the first the game
// mode puts into the world, the joined player's the second.
const char* const kTorpedoRunTail = R"(

import os
import interactive.think
from _common import float3
from _naval import NavalSpeed

FIRE_FLAG = os.environ.get('NETRUN_FIRE_FLAG', '')
HULLS_FLAG = os.environ.get('NETRUN_HULLS_FLAG', '')
HELM_FLAG = os.environ.get('NETRUN_HELM_FLAG', '')

netRun = {'made': [], 'staged': None, 'fired': None, 'sunk': False}
_netRunRoot = type(_common.getRoot())
_netRunAttach = _netRunRoot.attach


def netRunAttach(root, thing):
    # The vessels enter the world through the game mode's texts.
    if hasattr(thing, 'getComponents') and thing not in netRun['made']:
        netRun['made'].append(thing)
    return _netRunAttach(root, thing)


_netRunRoot.attach = netRunAttach


def netRunSay(text):
    print('netrun: ' + text, flush=True)


def netRunTubes(vessel):
    for component in vessel.getComponents():
        getWeapon = getattr(component, 'getWeapon', None)
        weapon = getWeapon() if getWeapon is not None else None
        if weapon is not None and weapon.isTorpedoLauncher() and weapon.hasAmmo():
            return weapon
    return None


def netRunStage(boat, target):
    at = boat.getPosition()
    facing = boat.getDirection()
    target.setPosition(float3(at.x + facing.x * 150.0, 0.0, at.z + facing.z * 150.0))
    target.setDirection(float3(facing.z, 0.0, -facing.x))


def netRunWatch(target):
    # Broken or blown apart, the vessel is let go at once: it is no longer
    # there to ask.
    if netRun['sunk']:
        return
    if not hasattr(target, 'isDead'):
        netRun['sunk'] = True
        netRunSay('target destroyed and let go')
    elif target.isDead():
        netRun['sunk'] = True
        at = target.getPosition()
        netRunSay('target destroyed at %.1f %.1f' % (at.x, at.z))


def netRunHulls():
    # Once asked: the hull of every vessel afloat, as a share of its whole.
    if netRun.get('hulls') or not HULLS_FLAG or not os.path.exists(HULLS_FLAG):
        return
    netRun['hulls'] = True
    afloat = [v for v in netRun['made'] if hasattr(v, 'isDead') and not v.isDead()]
    netRunSay('hulls afloat: %d: %s' % (len(afloat), ' '.join('%.2f' % v.getDamage() for v in afloat)))


def netRunHelm():
    # Once the joined player has rung his telegraph: his vessel on the
    # server gets under way, and turns with his rudder.
    if netRun.get('helm') or not HELM_FLAG or not os.path.exists(HELM_FLAG) or len(netRun['made']) < 2:
        return
    vessel = netRun['made'][1]
    if netRun.get('helmFrom') is None:
        netRun['helmFrom'] = vessel.getPosition()
    at, start, v = vessel.getPosition(), netRun['helmFrom'], vessel.getVelocity()
    moved = ((at.x - start.x) ** 2 + (at.z - start.z) ** 2) ** 0.5
    speed = (v.x ** 2 + v.z ** 2) ** 0.5
    if speed > 1.0 and moved > 3.0:
        netRun['helm'] = True
        netRunSay('joined vessel under way at %.1f m/s, %.1f m moved' % (speed, moved))
        return
    now = _common.getRoot().time
    if now - netRun.get('helmTold', -10.0) >= 5.0:
        netRun['helmTold'] = now
        netRunSay('joined vessel at %.1f %.1f, %.1f m/s, hull %.2f' % (at.x, at.z, speed, vessel.getDamage()))


def netRunStep():
    netRunHulls()
    netRunHelm()
    if netRun['fired'] is not None:
        netRunWatch(netRun['made'][1])
        return
    for vessel in netRun['made']:
        if hasattr(vessel, 'setBattleBehavior'):
            vessel.setBattleBehavior(0)
            vessel.enableAutoTorpedoAvoiding(False)
    if len(netRun['made']) < 2 or not FIRE_FLAG or not os.path.exists(FIRE_FLAG):
        # The bot's boat waits out of the joined player's way meanwhile.
        if netRun['made'] and hasattr(netRun['made'][0], 'setAISpeed'):
            netRun['made'][0].setAISpeed(0.0)
            netRun['made'][0].setPosition(float3(1500.0, 0.0, -1500.0))
        return
    boat, target = netRun['made'][0], netRun['made'][1]
    now = _common.getRoot().time
    if netRun['staged'] is None:
        netRun['staged'] = now
        for vessel in (boat, target):
            vessel.setAISpeed(0.0)
            vessel.setRudders(0.0)
        # The joined player has stopped; what way she still has dies here.
        target.setSpeed(NavalSpeed.Stop)
    netRunStage(boat, target)
    if now - netRun['staged'] < 4.0:
        return
    tubes = netRunTubes(boat)
    if tubes is None:
        netRunSay('no loaded tube')
        netRun['fired'] = now
        return
    netRun['fired'] = now
    tubes.setTarget(target)
    tubes.makeShot()
    at, aim, facing = boat.getPosition(), target.getPosition(), boat.getDirection()
    netRunSay('torpedo away from %.1f %.1f facing %.2f %.2f at %.1f %.1f' % (at.x, at.z, facing.x, facing.z, aim.x, aim.z))


_netRunThink = interactive.think.think


def netRunThink():
    _netRunThink()
    netRunStep()


interactive.think.think = netRunThink
)";

// The cheating copy's respawn screen: at every move of the pointer over it
// the player sends the server what he may not send about every vessel he
// knows (the test build's script function), until his game ends.
const char* const kForgingScript = R"(

import _common


def forgeAtMove(*point):
    sent = _common.netForge()
    if sent:
        print('forger: forged %d messages' % sent, flush=True)


page.root.signalMouseMove.connect(forgeAtMove)
)";

// Down the respawn screen's ship list: a plain row above the selected one,
// the second of the list chosen.
bool TwoCopiesSecondShipChosen(const ScreenPlayer::Shot& shot)
{
    const int x = shot.PixelX(kTwoCopiesShipColumn);
    int nPlain = -1;
    for (int y = shot.PixelY(kTwoCopiesShipListTop); y < shot.PixelY(kTwoCopiesShipListBottom); ++y) {
        if (shot.At(x, y) == kTwoCopiesPlainRow && nPlain < 0)
            nPlain = y;
        if (shot.At(x, y) == kTwoCopiesChosenRow)
            return nPlain >= 0;
    }
    return false;
}

TEST(NetTwoCopiesProgram, OneCopyHostsTheOtherJoinsRespawnsInAShipOfHisChoiceAndSeesItTorpedoedAndSunk)
{
    testsupport::TempDir flags;
    NetCopy host(kHostingScript, "", programtest::BuiltGameFile("MISSIONS/network/strait.py") + kTorpedoRunTail);
    host.player.AddEnv("NETRUN_FIRE_FLAG='" + (flags.path() / "fire").string() + "'");
    host.player.AddEnv("NETRUN_GO_FLAG='" + (flags.path() / "host").string() + "'");
    host.player.AddEnv("NETRUN_HULLS_FLAG='" + (flags.path() / "hulls").string() + "'");
    host.player.AddEnv("NETRUN_HELM_FLAG='" + (flags.path() / "helm").string() + "'");
    NetCopy joiner(kJoiningScript, kRespawnScript);
    joiner.player.AddEnv("NETRUN_GO_FLAG='" + (flags.path() / "respawn").string() + "'");
    joiner.player.AddEnv("NETRUN_HELM_FLAG='" + (flags.path() / "helm").string() + "'");
    joiner.player.AddEnv("NETRUN_AGAIN_FLAG='" + (flags.path() / "again").string() + "'");
    ASSERT_NO_FATAL_FAILURE(host.Start());
    ASSERT_NO_FATAL_FAILURE(joiner.Start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);

    host.ClickNetworkButton();
    ASSERT_TRUE(host.MoveUntilLogged("netpage: hosting set", deadline)) << "the hosting page";
    // Players against bots counts both lists: the players' two ships and the bots' one.
    EXPECT_TRUE(programtest::HasLogged(host.player, "netpage: hosting set, ships 3/12")) << host.player.Log();
    // The hosting page shows: its chosen entries (the game mode, the ships)
    // stand in the window, the main menu's band is gone.
    EXPECT_TRUE(host.screen->WaitForScreen(
        *host.copy, [&] { return host.screen->Count(kTwoCopiesChosenEntry) >= 320 * 4; }))
        << "the hosting page";
    EXPECT_EQ(host.screen->Count(programtest::kNetCopyMainMenuBand), 0);
    flags.write("host", "go");
    ASSERT_TRUE(host.MoveUntilLogged("NET mission loaded", deadline)) << "the host's game";
    joiner.ClickNetworkButton();
    ASSERT_TRUE(joiner.MoveUntilLogged("NET mission loaded", deadline)) << "the joined game";

    // The joiner took its mission from the host's record: the loopback
    // server it connected to is the hosting copy.
    programtest::ExpectInOrder(host.player.Log(),
                               {"Network server started on 0.0.0.0:32123", "Network Settings : mode : 2",
                                "numBots : 1", "available naval types : elco transport", "Load new NET mission",
                                "NET mission loaded"});
    programtest::ExpectInOrder(joiner.player.Log(), {"Network client connected to 127.0.0.1:32123",
                                                     "Load new NET mission", "NET mission loaded"});

    // The respawn screen: the name, the side and the transport picked.
    ASSERT_TRUE(joiner.MoveUntilLogged("netrespawn: picked", deadline)) << "the respawn screen's script";
    EXPECT_TRUE(programtest::HasLogged(joiner.player, "netrespawn: picked among 2 ships")) << joiner.player.Log();
    EXPECT_TRUE(joiner.screen->WaitForScreen(
        *joiner.copy, [&] { return TwoCopiesSecondShipChosen(joiner.screen->Grab()); }))
        << "the respawn screen with the transport chosen";
    flags.write("respawn", "go");
    ASSERT_TRUE(joiner.MoveUntilLogged("netrespawn: respawn chosen", deadline)) << "the respawn button";

    // A click on the game answers the respawn prompt: the server builds the
    // transport for the joined player, and his copy of it reaches him.
    const std::string built = "Naval created as Net object - '";
    auto runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto waitFor = [&](NetCopy& copy, auto done) {
        copy.copy->WaitFor([&] { return done() || std::chrono::steady_clock::now() > runDeadline; });
        return done();
    };
    auto nextClick = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor(joiner, [&] {
        if (programtest::HasLogged(joiner.player, "Took control of the server's vessel"))
            return true;
        if (std::chrono::steady_clock::now() >= nextClick) {
            joiner.screen->ClickAt(50.0f, 50.0f);
            nextClick = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        return false;
    })) << "the joined player's vessel";
    programtest::ExpectInOrder(joiner.player.Log(), {built + "transport'", "Took control of the server's vessel"});
    // Each copy got the scripts' set-up, the one loaded ahead reused.
    programtest::ExpectInOrder(joiner.player.Log(), {"Naval 'transport' taken from the preloaded",
                                                     "naval: Joiner set up", built + "transport'"});

    // The joined player rings his telegraph up two notches with W, as in a
    // single game: his copy asks the server, whose vessel gets under way.
    // Then S rings it back to stop.
    runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int nTap = 0; nTap < 2; ++nTap)
        joiner.screen->x().Tap("w");
    EXPECT_TRUE(waitFor(joiner, [&] { return programtest::HasLogged(joiner.player, "input: telegraph at notch 2"); }))
        << joiner.player.Log();
    flags.write("helm", "now");
    EXPECT_TRUE(waitFor(host, [&] { return programtest::HasLogged(host.player, "netrun: joined vessel under way"); }))
        << "the server steers the joined player's vessel by his keys";
    EXPECT_TRUE(waitFor(joiner, [&] { return programtest::HasLogged(joiner.player, "joinrun: own vessel moved"); }))
        << "his copy shows his vessel under way";
    for (int nTap = 0; nTap < 2; ++nTap)
        joiner.screen->x().Tap("s");
    EXPECT_TRUE(waitFor(joiner, [&] { return programtest::HasLogged(joiner.player, "input: telegraph at notch 0"); }))
        << joiner.player.Log();
    runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);

    // The bot's boat fires at the transport.
    flags.write("fire", "now");
    ASSERT_TRUE(waitFor(host, [&] { return programtest::HasLogged(host.player, "netrun: torpedo away"); }))
        << "the bot's boat fires";
    // The server's trigger fires the joined copy's own tube, and the
    // server's torpedo binds that shot.
    EXPECT_TRUE(waitFor(joiner, [&] { return programtest::HasLogged(joiner.player, "CTorpedo created as Net object"); }))
        << "the server's torpedo binds the joined copy's own";
    EXPECT_TRUE(waitFor(host, [&] { return programtest::HasLogged(host.player, "netrun: target destroyed"); }))
        << "the transport goes down on the server";
    // The joined copy's transport goes down where the server's went: broken
    // in two at the server's word, its halves sink near the server's halves;
    // or, not broken, whole where the server's went down.
    const std::string broken = "Naval copy 'Joiner' breaks in two at weld ";
    const std::string down = "Naval copy 'Joiner' goes down here ";
    ASSERT_TRUE(waitFor(joiner, [&] {
        return programtest::HasLogged(joiner.player, broken) || programtest::HasLogged(joiner.player, down);
    })) << joiner.player.Log();
    if (programtest::HasLogged(joiner.player, broken)) {
        // The server's first half binds the joined copy's first. (The second
        // half's construction has not been seen to reach the joined copy in
        // this check: it is told of only when it does.)
        const std::string fore = "Naval half 'Joiner-L' sinks ";
        ASSERT_TRUE(waitFor(joiner, [&] { return programtest::HasLogged(joiner.player, fore); }))
            << "the server's half binds the joined copy's\n" << joiner.player.Log();
        for (const char* pszHalf : {"Naval half 'Joiner-L' sinks ", "Naval half 'Joiner-R' sinks "}) {
            const std::string half = pszHalf;
            const std::string log = joiner.player.Log();
            if (log.find(half) != std::string::npos)
                EXPECT_LT(std::stof(log.substr(log.find(half) + half.size())), 20.0f) << half << "m from the server's";
        }
    } else {
        std::cout << "The transport sank whole, unbroken\n";
        const std::string log = joiner.player.Log();
        EXPECT_LT(std::stof(log.substr(log.find(down) + down.size())), 20.0f) << "metres from the server's vessel";
    }

    // A third player joins with a cheating client. From his respawn screen
    // he sends the server states with one hit point, destructions, helm
    // orders, breaks and triggers for every vessel he knows: the server
    // refuses them all, cuts him off and tells him why. The vessels afloat
    // on the host keep their hulls, and the honest player plays on.
    NetCopy forger(kJoiningScript, kForgingScript, "", "", "korvane_forger");
    ASSERT_NO_FATAL_FAILURE(forger.Start());
    const auto forgeDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    // The network page starts its search peer when it opens; a click the
    // menu was not ready for is made again.
    for (int nClick = 0; nClick < 5 && !programtest::HasLogged(forger.player, "Network server started"); ++nClick) {
        forger.ClickNetworkButton();
        const auto clickDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        forger.copy->WaitFor([&] {
            return programtest::HasLogged(forger.player, "Network server started") ||
                   std::chrono::steady_clock::now() > clickDeadline;
        });
    }
    ASSERT_TRUE(forger.MoveUntilLogged("forger: forged", forgeDeadline)) << forger.player.Log();
    ASSERT_TRUE(forger.MoveUntilLogged("The server closed the connection", forgeDeadline)) << forger.player.Log();
    runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    EXPECT_TRUE(waitFor(host, [&] { return programtest::HasLogged(host.player, "refused messages, the last:"); }))
        << "the host cut the cheat off";
    EXPECT_TRUE(programtest::HasLogged(host.player, "Refused from 127.0.0.1:"));
    EXPECT_EQ(forger.copy->End(), 0);
    flags.write("hulls", "now");
    const std::string hulls = "netrun: hulls afloat: ";
    ASSERT_TRUE(waitFor(host, [&] { return programtest::HasLogged(host.player, hulls); })) << "the hulls";
    {
        const std::string hostLog = host.player.Log();
        std::istringstream line(hostLog.substr(hostLog.find(hulls) + hulls.size()));
        int nAfloat = 0;
        char colon = 0;
        line >> nAfloat >> colon;
        EXPECT_GT(nAfloat, 0) << "a vessel afloat to ask";
        for (int i = 0; i < nAfloat; ++i) {
            float fHull = 0.0f;
            line >> fHull;
            // A forged state would have left one hit point of hundreds.
            EXPECT_GT(fHull, 0.01f) << "no forged hit points took";
        }
    }
    EXPECT_FALSE(programtest::HasLogged(joiner.player, "Server disconnected"));
    EXPECT_FALSE(programtest::HasLogged(joiner.player, "Connection lost"));

    // His transport sunk, the respawn screen with its ship list opens again
    // by itself once the wait is over; he takes a ship again and answers the
    // prompt with a click: he plays on.
    EXPECT_TRUE(joiner.screen->WaitForScreen(*joiner.copy, [&] { return joiner.screen->Count(kTwoCopiesPlainRow) > 0; }))
        << "the respawn screen over the game";
    flags.write("again", "go");
    runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    ASSERT_TRUE(joiner.MoveUntilLogged("netrespawn: respawn chosen again", runDeadline)) << joiner.player.Log();
    const std::string control = "Took control of the server's vessel";
    EXPECT_TRUE(waitFor(joiner, [&] {
        if (programtest::CountInLog(joiner.player.Log(), control) >= 2)
            return true;
        if (std::chrono::steady_clock::now() >= nextClick) {
            joiner.screen->ClickAt(50.0f, 50.0f);
            nextClick = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        return false;
    })) << "a ship again after the sinking";

    EXPECT_EQ(joiner.copy->End(), 0);
    EXPECT_EQ(host.copy->End(), 0);
    for (const Player* pPlayer : {&host.player, &joiner.player}) {
        EXPECT_NE(pPlayer->Log().find(programtest::kDestroyedBanner), std::string::npos) << "a clean end";
        // The session's vessel types are read from their own descriptions,
        // not stood in for by the fallback boat.
        EXPECT_EQ(pPlayer->Log().find("Trying to create bad naval"), std::string::npos) << pPlayer->Log();
    }
}

} // namespace
