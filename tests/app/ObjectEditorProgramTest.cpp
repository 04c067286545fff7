// The running game's object editor and script box: during the torpedo run
// the menu key opens the object editor over the object under the cursor and
// closes it again; the key left of 1 shows the script box, and a line typed
// into it and sent runs in the mission's script.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include "app/EditorLayerHost.h"

#include "platform/dialogs/Dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The editors' face colour: their panels and buttons.
constexpr uint32_t kObjectEditorFace = 0xD4D0C8u;

// The first row, going down the window's column x, in the editors' face colour.
int ObjectEditorFirstFaceRow(const programtest::ScreenPlayer::Shot& shot, int x, int fromY) {
    for (int y = fromY; y < shot.height; ++y)
        if (shot.At(x, y) == kObjectEditorFace)
            return y;
    return -1;
}

TEST(KorvaneProgram, DebugKeysOpenTheObjectEditorAndSendScriptsOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("objedit"), {},
                                    {{"objedit.py", testsupport::readFile(shipped / "torpedo_run.py")},
                                     {"objedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("In-game screen current for \"objedit\"") != std::string::npos; }))
        << player.Log();
    testsupport::WindowRect window;
    ASSERT_TRUE(screen.x().FindProgramWindow(window));
    screen.x().MoveTo(window.x + window.width / 2, window.y + window.height / 2);

    screen.x().Tap("Menu");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Object editor shown for") != std::string::npos; }))
        << player.Log();
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000)) << "the editor's window is drawn over the game";
    screen.x().Tap("Menu");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Object editor closed") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kObjectEditorFace) < 1000; }));

    screen.x().Tap("grave");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Script box shown") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000));
    // The module prints its verses to the script's output when the line runs;
    // the sent text does not hold them.
    for (const char* pszKey : {"i", "m", "p", "o", "r", "t", "space", "t", "h", "i", "s"})
        screen.x().Tap(pszKey);
    // "Send" lies at its place in the box's client area, whose top is the
    // first face-coloured row below the caption.
    const programtest::ScreenPlayer::Shot shot = screen.Grab();
    const int clientTop = ObjectEditorFirstFaceRow(shot, EditorLayerHost::kScriptBoxPlace.x + 2,
                                                   EditorLayerHost::kScriptBoxPlace.y);
    ASSERT_GE(clientTop, 0);
    const dialogs::Rect send = dialogs::DluRect(173, 159, 68, 14);
    screen.x().MoveTo(window.x + EditorLayerHost::kScriptBoxPlace.x + (send.left + send.right) / 2,
                      window.y + clientTop + (send.top + send.bottom) / 2);
    screen.x().Click(1);
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Beautiful is better than ugly") != std::string::npos; })) << player.Log();
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
