// The real program played with a real mouse: the shipped game opens on its
// main menu; "Campaign" and then START load the campaign's first mission,
// the torpedo run, which starts at a key press. Reached from the menu it
// never plays itself: the player's T launches the torpedo that sinks the
// transport.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;

// The colours the skin tool paints: the main menu's top band and the
// torpedo run's picture on the campaign page.
constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr uint32_t kTorpedoRunPicture = 0x2060A0u;
// Where the campaign page's START stands (its top left is at 82, 91.75),
// and half a big button's height at this size.
constexpr float kStartX = 85.0f, kStartY = 93.5f;
constexpr float kButtonMiddle = 1.5f;

bool Logged(const Player& player, const std::string& text) { return player.Log().find(text) != std::string::npos; }
// The menu holder loads an environment of its own: the mission's is the one
// logged after the mission's load began.
constexpr const char* kMissionLoad = "Load new mission \"training/torpedo_run\"";
bool LoggedAfterTheMissionsLoad(const Player& player, const std::string& text)
{
    const std::string log = player.Log();
    const size_t load = log.find(kMissionLoad);
    return load != std::string::npos && log.find(text, load) != std::string::npos;
}

TEST(TitlePagesByMouse, CampaignThenStartPlayTheTorpedoRunUntilTheTransportSinks) {
    programtest::ProgramCopy folder(programtest::ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok()) << "the X server has no test extension";
    ASSERT_TRUE(screen.FindWindow(copy));

    ASSERT_TRUE(screen.WaitForColour(copy, kMainMenuBand, 320 * 10)) << "the main menu";
    screen.ClickAt(Gui::MainMenu2::kButtonsCentreX, Gui::MainMenu2::kFirstButtonY + kButtonMiddle);
    ASSERT_TRUE(screen.WaitForColour(copy, kTorpedoRunPicture, 320 * 240 / 10)) << "the campaign page";
    screen.ClickAt(kStartX, kStartY);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    copy.WaitFor([&] {
        return LoggedAfterTheMissionsLoad(player, "Environment : loading complete") ||
               std::chrono::steady_clock::now() > deadline;
    });
    // The loaded mission waits behind "press any key": a key now and then
    // until the mission has started.
    auto nextKey = std::chrono::steady_clock::now();
    copy.WaitFor([&] {
        if (Logged(player, "Mission loaded") || std::chrono::steady_clock::now() > deadline)
            return true;
        if (std::chrono::steady_clock::now() >= nextKey) {
            screen.x().Tap("space");
            nextKey = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        return false;
    });
    // Nothing leaves by itself; T now and then until the torpedo is away,
    // and the transport goes down.
    nextKey = std::chrono::steady_clock::now();
    copy.WaitFor([&] {
        if (Logged(player, "torpedo_run: torpedo away at ") || std::chrono::steady_clock::now() > deadline)
            return true;
        if (std::chrono::steady_clock::now() >= nextKey) {
            screen.x().Tap("t");
            nextKey = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        return false;
    });
    copy.WaitFor([&] {
        return Logged(player, "torpedo_run: target sunk at ") || std::chrono::steady_clock::now() > deadline;
    });
    const std::string log = player.Log();
    copy.End();
    programtest::ExpectInOrder(log, {"Loading menu or automission \"menu\"", kMissionLoad});
    programtest::ExpectInOrder(log.substr(std::min(log.find(kMissionLoad), log.size())),
                               {kMissionLoad, "Environment : loading complete", "Naval created in script - 'elco",
                                "Naval created in script - 'transport", "Mission loaded",
                                "torpedo_run: torpedo away at ", "torpedo_run: target sunk at "});
    EXPECT_EQ(log.find("torpedo_run: torpedo away at 10."), std::string::npos) << "no launch of its own at 10 s";
    EXPECT_EQ(log.find("torpedo_run: run lost"), std::string::npos);
}

} // namespace
