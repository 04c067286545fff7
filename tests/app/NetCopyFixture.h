#pragma once
// A copy of the real program for the network pages: its page scripts
// extended by a test's tail, started in a window of its own, its main menu's
// network button clicked and its pointer moved now and then, since the tails
// act when the pointer moves.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace programtest {

constexpr uint32_t kNetCopyMainMenuBand = 0x2A4A6Au;
constexpr float kNetCopyButtonMiddle = 1.5f;

inline bool HasLogged(const Player& player, const std::string& text)
{
    return player.Log().find(text) != std::string::npos;
}


inline std::string BuiltGameFile(const std::string& file)
{
    return testsupport::readFile(std::filesystem::path(BuiltFolder()) / "gamedata" / file);
}

using GameFiles = std::vector<std::pair<std::string, std::string>>;

// The page scripts with their tails.
inline GameFiles NetPageScripts(const std::string& menuTail, const std::string& respawnTail)
{
    GameFiles scripts{{"SCRIPTS/netmenu.py", BuiltGameFile("SCRIPTS/netmenu.py") + menuTail}};
    if (!respawnTail.empty())
        scripts.emplace_back("SCRIPTS/netrespawn.py", BuiltGameFile("SCRIPTS/netrespawn.py") + respawnTail);
    return scripts;
}

// One player's copy of the program with the page scripts extended; the
// network mission replaced when one is given, more start.ini keys when given,
// and another program of the build (a test build) in the game's place.
struct NetCopy {
    NetCopy(const std::string& menuTail, const std::string& respawnTail, const std::string& mission = "",
            const std::string& startKeys = "", const std::string& program = "korvane")
        : folder(StartIni("", startKeys), {}, mission.empty() ? GameFiles{} : GameFiles{{"network/strait.py", mission}},
                 NetPageScripts(menuTail, respawnTail))
    {
        player.UseDefaults();
        player.UseOwnDisplay();
        player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", kQuickPointerProfile);
        if (program != "korvane") {
            // The test build in the copy's folder, beside its game data.
            std::filesystem::remove(folder.Program());
            std::filesystem::copy_file(std::filesystem::path(BuiltFolder()) / program, folder.Program());
        }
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
        ASSERT_TRUE(screen->WaitForColour(*copy, kNetCopyMainMenuBand, 320 * 10)) << "the main menu";
    }
    void ClickNetworkButton()
    {
        screen->ClickAt(Gui::MainMenu2::kButtonsCentreX,
                        Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep + kNetCopyButtonMiddle);
    }
    // Moves the pointer over the page now and then until the condition
    // holds; false when the copy ended or the deadline passed first.
    template <class Condition>
    bool MoveUntil(Condition condition, std::chrono::steady_clock::time_point deadline)
    {
        auto nextMove = std::chrono::steady_clock::now();
        bool bLeft = false;
        copy->WaitFor([&] {
            if (condition() || std::chrono::steady_clock::now() > deadline)
                return true;
            if (std::chrono::steady_clock::now() >= nextMove) {
                screen->PointAt(bLeft ? 40.0f : 60.0f, 50.0f);
                bLeft = !bLeft;
                nextMove = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
            return false;
        });
        return condition();
    }
    // The same until the log holds the text.
    bool MoveUntilLogged(const std::string& text, std::chrono::steady_clock::time_point deadline)
    {
        return MoveUntil([&] { return HasLogged(player, text); }, deadline);
    }

    ProgramCopy folder;
    Player player;
    std::unique_ptr<RunningCopy> copy;
    std::unique_ptr<ScreenPlayer> screen;
};

} // namespace programtest
