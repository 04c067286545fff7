// The running game's object editor and script box: during the torpedo run
// the menu key opens the object editor over the boat under the cursor; its
// top speed, far down the tree, is found by typing its name, opened with a
// double click and edited in its pop-up, and the boat takes the new speed.
// The key closes the editor again; the key left of 1 shows the script box,
// and a line typed into it and sent runs in the mission's script.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include "app/EditorLayerHost.h"

#include "platform/dialogs/Dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The editors' face colour: their panels and buttons.
constexpr uint32_t kObjectEditorFace = 0xD4D0C8u;

// A tree's white and its selected row.
constexpr uint32_t kObjectEditorTreeWhite = 0xFFFFFFu;
constexpr uint32_t kObjectEditorSelection = 0x3399FFu;
constexpr int kObjectEditorTreeRow = 18;

// The first row, going down the window's column x, in the editors' face colour.
int ObjectEditorFirstFaceRow(const programtest::ScreenPlayer::Shot& shot, int x, int fromY) {
    for (int y = fromY; y < shot.height; ++y)
        if (shot.At(x, y) == kObjectEditorFace)
            return y;
    return -1;
}

// The first row of a run of n rows of the colour going down column x, or -1.
int ObjectEditorFirstRun(const programtest::ScreenPlayer::Shot& shot, int x, int fromY, uint32_t rgb, int n) {
    for (int y = fromY, run = 0; y < shot.height; ++y) {
        run = shot.At(x, y) == rgb ? run + 1 : 0;
        if (run == n)
            return y - n + 1;
    }
    return -1;
}

// The boat's mission script, which leaves the torpedo to the player and says
// each top speed the boat is given.
std::string ObjectEditorBoatScript(const std::string& shipped) {
    return shipped + R"(

autoLaunchTried = True
reportedTopSpeed = None
missionThink = think


def think():
    global reportedTopSpeed
    missionThink()
    if boat is not None and boat.getMaxPhysicalSpeed() != reportedTopSpeed:
        reportedTopSpeed = boat.getMaxPhysicalSpeed()
        say('the boat makes at most %.1f' % reportedTopSpeed)
)";
}

// A person at the object editor of the running game, in the game window's
// pixels.
class ObjectEditorHand {
public:
    ObjectEditorHand(programtest::ScreenPlayer& screen, programtest::RunningCopy& copy,
                     const testsupport::WindowRect& window)
        : m_screen(screen), m_copy(copy), m_window(window) {}

    void MoveTo(int x, int y) { m_screen.x().MoveTo(m_window.x + x, m_window.y + y); }
    void Keys(std::initializer_list<const char*> keys) {
        for (const char* pszKey : keys)
            m_screen.x().Tap(pszKey);
    }

    // Finds a field by the start of its caption typed into the tree (the
    // tree reaches below the window: the row found is brought up with the
    // wheel, three rows a notch) and opens it with a double click.
    ::testing::AssertionResult OpenField(std::initializer_list<const char*> caption) {
        int treeTop = -1;
        if (!m_screen.WaitForScreen(m_copy, [&] {
                treeTop = ObjectEditorFirstRun(m_screen.Grab(), kColumn, EditorLayerHost::kObjectEditorPlace.y,
                                               kObjectEditorTreeWhite, 10);
                return treeTop >= 0;
            }))
            return ::testing::AssertionFailure() << "no tree";
        MoveTo(kColumn, treeTop + kObjectEditorTreeRow / 2);
        m_screen.x().Click(1);
        Keys(caption);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int selected = -1;
        for (int notch = 0; notch < 20 && selected < 0; ++notch) {
            selected = ObjectEditorFirstRun(m_screen.Grab(), kColumn, treeTop, kObjectEditorSelection, 8);
            if (selected < 0) {
                m_screen.x().Click(5);
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            }
        }
        if (selected < 0)
            return ::testing::AssertionFailure() << "the row found is not shown";
        MoveTo(kColumn, selected + kObjectEditorTreeRow / 2);
        m_screen.x().Click(1);
        m_screen.x().Click(1);
        return ::testing::AssertionSuccess();
    }

    // The top of the client area of the pop-up opened at the place, once its
    // caption bar covers the editor's face; -1 when none opens.
    int PopupTop(dialogs::Point place) {
        int top = -1;
        m_screen.WaitForScreen(m_copy, [&] {
            const programtest::ScreenPlayer::Shot shot = m_screen.Grab();
            for (int x = place.x + 2; x < place.x + 90; ++x)
                if (shot.At(x, place.y + 5) == kObjectEditorFace)
                    return false;
            top = ObjectEditorFirstFaceRow(shot, place.x + 2, place.y);
            return top >= 0 && top < place.y + 40;
        });
        return top;
    }

    // Replaces the text of the number box under the point and commits it.
    void TypeNumber(int x, int y, std::initializer_list<const char*> digits) {
        MoveTo(x, y);
        m_screen.x().Click(1);
        m_screen.x().Tap("End");
        for (int i = 0; i < 12; ++i)
            m_screen.x().Tap("BackSpace");
        Keys(digits);
        m_screen.x().Tap("Return");
    }

private:
    // A column through the tree's rows, clear of the pop-ups and the scroll bar.
    static constexpr int kColumn = EditorLayerHost::kObjectEditorPlace.x + 450;

    programtest::ScreenPlayer& m_screen;
    programtest::RunningCopy& m_copy;
    const testsupport::WindowRect& m_window;
};

TEST(KorvaneProgram, DebugKeysOpenTheObjectEditorAndSendScriptsOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("objedit"), {},
                                    {{"objedit.py", ObjectEditorBoatScript(testsupport::readFile(shipped / "torpedo_run.py"))},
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

    ObjectEditorHand hand(screen, copy, window);
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("the boat makes at most 20.0") != std::string::npos; }))
        << player.Log();
    screen.x().Tap("Menu");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Object editor shown for") != std::string::npos; }))
        << player.Log();
    EXPECT_NE(player.Log().find("Object editor shown for \"Elco"), std::string::npos) << player.Log();
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000)) << "the editor's window is drawn over the game";

    // The boat's top speed, far down its tree, in the first pop-up's box.
    ASSERT_TRUE(hand.OpenField({"m", "a", "x", "i", "m", "u", "m"}));
    constexpr dialogs::Point kFirstPopup{60, 60};
    const int speedTop = hand.PopupTop(kFirstPopup);
    ASSERT_GE(speedTop, 0) << "the top speed's pop-up opens";
    // Its number box lies 11 pixels in from the client area's corner.
    hand.TypeNumber(kFirstPopup.x + 40, speedTop + 11 + 8, {"1", "2"});
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("the boat makes at most 12.0") != std::string::npos; }))
        << player.Log();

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
