// Two copies of the real program on this machine play one network game: the
// first hosts it from the network page, the second finds it from its server
// list, joins it and loads the mission the host sends. Each player clicks
// only the main menu's network button; the rest is the page's own script,
// extended for the case, which acts at the pointer's next move once the page
// has opened. The host's game has two bots; once the joined copy has built
// their vessels, one bot's boat fires a torpedo at the other, and the joined
// copy's own torpedo, fired on the server's word, is bound to the server's.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;

constexpr uint32_t kTwoCopiesMainMenuBand = 0x2A4A6Au;
constexpr float kTwoCopiesButtonMiddle = 1.5f;

// The page opens on its server list (its second tab); the first move of the
// pointer after that creates the game with the page's default rules and two
// bots.
const char* const kHostingScript = R"(

hostArmed = [False]


def armHosting():
    hostArmed[0] = True


def hostAtMove(*point):
    if hostArmed[0]:
        hostArmed[0] = False
        page.scGrMaxPing.setText('2')
        page.scCreateBt.signalClick.emit()


page.mainTab.getTabButton(1).signalClick.connect(armHosting)
page.root.signalMouseMove.connect(hostAtMove)
)";

// A server answers no search from its own machine's addresses, and both
// copies run on one machine: the search asks the loopback address as a
// favourite. At the first move of the pointer once the page has opened, the
// filter turns to the favourites and the loopback address is added; once the
// server is found (its row alone in the table and its rules shown beside
// it), the next move selects that row and connects.
const char* const kJoiningScript = R"(

joinArmed = [False]
favoriteAdded = [False]
joinSent = [False]


def armJoining():
    joinArmed[0] = True


def joinAtMove(*point):
    if not joinArmed[0] or joinSent[0]:
        return
    if not favoriteAdded[0]:
        favoriteAdded[0] = True
        page.ftLAN.setDown(False)
        page.ftFavorites.setDown(True)
        page.favEdit.setText('127.0.0.1')
        page.favAddBt.signalClick.emit()
        return
    if page.slTableCont.getRowCount() != 1 or page.slSiLeftCont.getNumChilds() == 0:
        return
    joinSent[0] = True
    page.slTableCont.selectRow(0)
    page.slConnectBt.signalClick.emit()


page.mainTab.getTabButton(1).signalClick.connect(armJoining)
page.root.signalMouseMove.connect(joinAtMove)
)";

// The host's mission: the shipped strait, and a torpedo run between the two
// bots' boats once the file named by the environment appears. When it does,
// both stop, their AI leaves battle, the target is put broadside 150 m ahead
// of the boat, and after two seconds of that the boat's tubes fire at it.
// The bots' vessels are the first two the game mode puts into the world.
const char* const kTorpedoRunTail = R"(

import os
import interactive.think
from _common import float3

FIRE_FLAG = os.environ.get('NETRUN_FIRE_FLAG', '')

netRun = {'made': [], 'staged': None, 'fired': None}
_netRunRoot = type(_common.getRoot())
_netRunAttach = _netRunRoot.attach


def netRunAttach(root, thing):
    # The bots' vessels enter the world through the game mode's text.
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


def netRunStep():
    if netRun['fired'] is not None or len(netRun['made']) < 2 or not FIRE_FLAG or not os.path.exists(FIRE_FLAG):
        return
    boat, target = netRun['made'][0], netRun['made'][1]
    now = _common.getRoot().time
    if netRun['staged'] is None:
        netRun['staged'] = now
        for vessel in (boat, target):
            vessel.setBattleBehavior(0)
            vessel.enableAutoTorpedoAvoiding(False)
            vessel.setAISpeed(0.0)
            vessel.setRudders(0.0)
    netRunStage(boat, target)
    if now - netRun['staged'] < 2.0:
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

bool TwoCopiesLogged(const Player& player, const std::string& text)
{
    return player.Log().find(text) != std::string::npos;
}

std::string TwoCopiesBuilt(const std::string& file)
{
    return testsupport::readFile(std::filesystem::path(programtest::BuiltFolder()) / "gamedata" / file);
}

// One player's copy of the program with the page script extended.
struct NetCopy {
    explicit NetCopy(const std::string& scriptTail, const std::string& mission = "")
        : folder(programtest::StartIni(""), {},
                 mission.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                 : std::vector<std::pair<std::string, std::string>>{{"network/strait.py", mission}},
                 {{"SCRIPTS/netmenu.py", TwoCopiesBuilt("SCRIPTS/netmenu.py") + scriptTail}})
    {
        player.UseDefaults();
        player.UseOwnDisplay();
        player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
        player.SetProgram(folder.Program().string());
    }

    // Starts the copy and waits for its main menu.
    void Start()
    {
        ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
        copy = std::make_unique<RunningCopy>(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
        ASSERT_TRUE(copy->WaitUntilRunning());
        screen = std::make_unique<ScreenPlayer>(player);
        ASSERT_TRUE(screen->ok()) << "the X server has no test extension";
        ASSERT_TRUE(screen->FindWindow(*copy));
        ASSERT_TRUE(screen->WaitForColour(*copy, kTwoCopiesMainMenuBand, 320 * 10)) << "the main menu";
    }
    void ClickNetworkButton()
    {
        screen->ClickAt(Gui::MainMenu2::kButtonsCentreX,
                        Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep + kTwoCopiesButtonMiddle);
    }
    // Moves the pointer over the page now and then until the log holds the
    // text; false when the copy ended or the deadline passed first.
    bool MoveUntilLogged(const std::string& text, std::chrono::steady_clock::time_point deadline)
    {
        auto nextMove = std::chrono::steady_clock::now();
        bool bLeft = false;
        copy->WaitFor([&] {
            if (TwoCopiesLogged(player, text) || std::chrono::steady_clock::now() > deadline)
                return true;
            if (std::chrono::steady_clock::now() >= nextMove) {
                screen->PointAt(bLeft ? 40.0f : 60.0f, 50.0f);
                bLeft = !bLeft;
                nextMove = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
            return false;
        });
        return TwoCopiesLogged(player, text);
    }

    programtest::ProgramCopy folder;
    Player player;
    std::unique_ptr<RunningCopy> copy;
    std::unique_ptr<ScreenPlayer> screen;
};

// How many times the text stands in the log.
size_t TwoCopiesCount(const std::string& log, const std::string& text)
{
    size_t nCount = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++nCount;
    return nCount;
}

TEST(NetTwoCopiesProgram, OneCopyHostsTheOtherJoinsAndBindsTheHostsTorpedoToItsOwnShot)
{
    testsupport::TempDir flags;
    NetCopy host(kHostingScript, TwoCopiesBuilt("MISSIONS/network/strait.py") + kTorpedoRunTail);
    host.player.AddEnv("NETRUN_FIRE_FLAG='" + (flags.path() / "fire").string() + "'");
    NetCopy joiner(kJoiningScript);
    ASSERT_NO_FATAL_FAILURE(host.Start());
    ASSERT_NO_FATAL_FAILURE(joiner.Start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);

    host.ClickNetworkButton();
    ASSERT_TRUE(host.MoveUntilLogged("NET mission loaded", deadline)) << "the host's game";
    joiner.ClickNetworkButton();
    ASSERT_TRUE(joiner.MoveUntilLogged("NET mission loaded", deadline)) << "the joined game";

    // The joiner took its mission from the host's record: the loopback
    // server it connected to is the hosting copy.
    programtest::ExpectInOrder(host.player.Log(), {"Network server started on 0.0.0.0:32123", "Load new NET mission",
                                                   "NET mission loaded"});
    programtest::ExpectInOrder(joiner.player.Log(), {"Network client connected to 127.0.0.1:32123",
                                                     "Load new NET mission", "NET mission loaded"});

    // The joined copy builds both bots' boats from the server's word; then
    // the host's boat fires at the other.
    const std::string built = "Naval created as Net object - '";
    const auto runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const auto waitFor = [&](NetCopy& copy, auto done) {
        copy.copy->WaitFor([&] { return done() || std::chrono::steady_clock::now() > runDeadline; });
        return done();
    };
    ASSERT_TRUE(waitFor(joiner, [&] { return TwoCopiesCount(joiner.player.Log(), built) >= 2; }))
        << "the bots' boats on the joined copy";
    flags.write("fire", "now");
    ASSERT_TRUE(waitFor(host, [&] { return TwoCopiesLogged(host.player, "netrun: torpedo away"); }))
        << "the host's boat fires";
    // The server's trigger fires the joined copy's own tube, and the
    // server's torpedo binds that shot.
    EXPECT_TRUE(waitFor(joiner, [&] { return TwoCopiesLogged(joiner.player, "CTorpedo created as Net object"); }))
        << "the server's torpedo binds the joined copy's own";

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
