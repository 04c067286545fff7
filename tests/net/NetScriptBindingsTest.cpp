// The network game's calls in "_common" as a mission script makes them.
#include "NetGameFakes.h"

#include "net/NetScriptBindings.h"
#include "script/PythonInterpreter.h"

#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NetScriptBindings, AMissionSetsRespawnPointsTheOwnNameAndVesselAndAsksForTheGame)
{
    scripttest::StartPython();
    AddPythonModule("_common", &Net::RegisterCommonNetBindings);
    // No NetSystem exists yet, so isNetSingle() has to hold and setNetRespawnPoints has to run
    // through without an error although there is no game to take the points.
    EXPECT_EQ(scripttest::RunScript("import _common\nassert _common.isNetSingle()\n"
                                    "_common.setNetRespawnPoints([(1, 2)])\n"),
              "");

    nettest::CommonModeFactory factory;
    Net::NetSystem system;
    system.setPort(0);
    system.createGameMode(0);
    system.startServer(4, false);
    ASSERT_TRUE(system.isAuthority());
    // Only a type of the game's list is taken.
    system.addNavalType("Submarine");
    // Each entry of the list is judged alone. The text coordinate, the tuple of one and the NaN
    // are dropped, while (1, 2) and (3.5, -4) stay in their order, and the bad ones raise no error
    // in the script.
    EXPECT_EQ(scripttest::RunScript("import _common\n"
                                    "assert not _common.isNetSingle()\n"
                                    "_common.setNetRespawnPoints([(1, 2), (3.5, -4), ('a', 1), (1,), "
                                    "(float('nan'), 0)])\n"
                                    "_common.setNetName('Captain')\n"
                                    "_common.setNetNaval('Submarine')\n"),
              "");
    Net::CommonNetMode& mode = nettest::CommonModeOf(system);
    EXPECT_EQ(mode.respawnPoints(), (std::vector<std::pair<float, float>>{{1.0f, 2.0f}, {3.5f, -4.0f}}));
    // The own record takes both in the next step.
    mode.players().push_back(Net::NetPlayer{});
    mode.players().back().address = Net::CommonNetMode::kLocalPlaceholder;
    // The time is rounded down to a whole second and moved to its middle, so 12345 becomes 12500
    // and the step does not fall on a second's edge.
    mode.serverStep(net::GetTime() / 1000 * 1000 + 500);
    EXPECT_EQ(mode.players()[0].sName, "Captain");
    EXPECT_EQ(mode.players()[0].sNavalType, "Submarine");
}

} // namespace
