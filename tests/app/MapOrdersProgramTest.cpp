// The running game commanded from its tactical map: three selected boats,
// the map filling the screen, and a real right click on the map's open
// water sends them on their way, their move lines drawn on the map.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using programtest::Player;
using programtest::StartIni;

// The boats' (x, z) places of the last report in the log; empty without one.
std::vector<float> LastPlaces(const std::string& log)
{
    const std::string mark = "map_orders: at ";
    const size_t at = log.rfind(mark);
    std::vector<float> places;
    if (at == std::string::npos)
        return places;
    std::istringstream line(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
    for (float v = 0.0f; line >> v;)
        places.push_back(v);
    return places;
}

// How far the boat that moved least has gone; 0 without both reports.
float LeastMove(const std::vector<float>& from, const std::vector<float>& to)
{
    if (from.empty() || from.size() != to.size())
        return 0.0f;
    float least = 1e9f;
    for (size_t i = 0; i + 1 < from.size(); i += 2)
        least = std::min(least, std::hypot(to[i] - from[i], to[i + 1] - from[i + 1]));
    return least;
}

TEST(KorvaneProgram, ARightClickOnTheMaximisedMapSendsTheSelectedBoats)
{
    programtest::ProgramCopy folder(StartIni("test/map_orders"), {});
    Player player;
    player.UseDefaults();
    // A display of its own: no other test's pointer rests on this window.
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("map_orders: at ") != std::string::npos; },
                             "the mission's first report of the boats' places"))
        << player.Log();
    EXPECT_NE(player.Log().find("map_orders: maximised, selected True"), std::string::npos) << player.Log();
    const std::vector<float> before = LastPlaces(player.Log());
    ASSERT_EQ(before.size(), 6u) << player.Log();

    // Open water above the boats, which the map centres. A slow frame may
    // take the click before the pointer's travel: the click is given again
    // while the boats have not moved off.
    std::vector<float> after;
    const auto moved = [&] {
        after = LastPlaces(player.Log());
        // Waves alone carry a stopped boat a few metres.
        return LeastMove(before, after) > 25.0f;
    };
    bool bMoved = false;
    for (int attempt = 0; attempt < 3 && !bMoved; ++attempt) {
        screen.PointAt(50.0f, 40.0f);
        screen.x().Click(3);
        bMoved = copy.Poll(std::chrono::seconds(50), moved);
    }
    EXPECT_TRUE(bMoved) << "waited for the boats to move off after three right clicks; they stay where they were:\n"
                        << player.Log();
    // On their way, the boats draw their move lines on the map: green,
    // fading in towards the point.
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        return screen.CountWhere([](uint32_t rgb) {
                   const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
                   return g >= 120 && r < 40 && b < 60;
               }) > 20;
    }, "a green move line on the map")) << "no move line on the map";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
