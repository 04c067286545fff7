// The running game's particle editor: during the torpedo run Insert shows the
// editor's window over the game, and Insert again hides it.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The editor's face colour: its panels and buttons.
constexpr uint32_t kParticleEditorFace = 0xD4D0C8u;

TEST(KorvaneProgram, InsertShowsAndHidesTheParticleEditorOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("particleedit"), {},
                                    {{"particleedit.py", testsupport::readFile(shipped / "torpedo_run.py")},
                                     {"particleedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor(
        [&] { return player.Log().find("In-game screen current for \"particleedit\"") != std::string::npos; }))
        << player.Log();
    EXPECT_LT(screen.Count(kParticleEditorFace), 1000) << "no editor before the key";
    screen.x().Tap("Insert");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Particle editor shown") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForColour(copy, kParticleEditorFace, 20000)) << "the editor's window is drawn over the game";
    screen.x().Tap("Insert");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Particle editor hidden") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kParticleEditorFace) < 1000; }))
        << "and taken away";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
