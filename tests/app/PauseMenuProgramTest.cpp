// The running game's pause menu: during the torpedo run Escape stops the
// clock behind the pause menu, and Escape on the menu brings the game back
// with the clock running.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The shipped run, telling each change of its clock's pause.
std::string ScriptTellingThePause() {
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    // The shipped think is kept under another name and called last, so the mission plays on as
    // before. Since _lastPaused starts as None, the first call prints the clock's state even
    // though nothing has changed yet.
    return testsupport::readFile(shipped / "torpedo_run.py") +
           "\n\n_shippedThink = think\n_lastPaused = None\n\n\n"
           "def think():\n"
           "    global _lastPaused\n"
           "    paused = _common.getRoot().isPaused()\n"
           "    if paused != _lastPaused:\n"
           "        _lastPaused = paused\n"
           "        print('clock paused', paused, flush=True)\n"
           "    _shippedThink()\n";
}

// Counts overlapping matches too, because the search resumes one character past each hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(KorvaneProgram, EscapePausesTheTorpedoRunAndEscapeOnThePauseMenuResumesIt) {
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("pausing"), {},
                                      {{"pausing.py", ScriptTellingThePause()},
                                       {"pausing.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    programtest::Player player;
    player.UseDefaults();
    // Must come before the copy starts: it adds DISPLAY to the environment that the command line
    // is built from.
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    // The copy keeps a reference to the player and runs it on another thread, so the player has to
    // outlive it.
    programtest::RunningCopy copy(player, "-windowed -width:320 -height:240");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    // The first line shows that the mission's script is being called, so Escape reaches a running
    // mission and not its loading.
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("clock paused False") != std::string::npos; }))
        << player.Log();
    screen.x().Tap("Escape");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("clock paused True") != std::string::npos; }))
        << "Escape stops the clock behind the pause menu";
    screen.x().Tap("Escape");
    // The log still holds the line from the start, so only a second one proves the clock was
    // resumed.
    EXPECT_TRUE(copy.WaitFor([&] { return Count(player.Log(), "clock paused False") >= 2; }))
        << "Escape on the pause menu sets the clock running again";
    // Waits for the program to exit, so the log read next is complete.
    copy.End();
    const std::string log = player.Log();
    EXPECT_NE(log.find("In-game screen current for \"pausing\" (HUD mode 3)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

} // namespace
