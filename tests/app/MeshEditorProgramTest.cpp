// The running game's mesh editor: during the torpedo run Scroll Lock shows
// the editor's window over the game, and Scroll Lock again hides it.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The editor's face colour: its panels and buttons.
constexpr uint32_t kEditorFace = 0xD4D0C8u;

TEST(KorvaneProgram, ScrollLockShowsAndHidesTheMeshEditorOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("meshedit"), {},
                                    {{"meshedit.py", testsupport::readFile(shipped / "torpedo_run.py")},
                                     {"meshedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("In-game screen current for \"meshedit\"") != std::string::npos; }))
        << player.Log();
    EXPECT_LT(screen.Count(kEditorFace), 1000) << "no editor before the key";
    screen.x().Tap("Scroll_Lock");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Mesh editor shown") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForColour(copy, kEditorFace, 20000)) << "the editor's window is drawn over the game";
    screen.x().Tap("Scroll_Lock");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Mesh editor hidden") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kEditorFace) < 1000; })) << "and taken away";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
