// The running game's particle editor: during the torpedo run Insert shows
// the editor's window over the game; the effect picked in its tree plays on
// the preview stand in front of the camera, in the game's pixels, and takes
// the colour edited on its colour page; Insert again hides the window.
#include "EditorProgramSupport.h"

#include "editors/CMETreeCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace editorprogram;

// The editor's face colour: its panels and buttons.
constexpr uint32_t kParticleEditorFace = 0xD4D0C8u;

// An effect of the player's, first in the editor's tree by its name: a
// cloud of large, long-lived, red sprites.
const char* const kPreviewEffect =
    "<?xml version=\"1.0\"?><root><period_time val=\"1\"/><periods val=\"1\"/><particle><type val=\"1\"/>"
    "<behaviour val=\"278528\"/><area val=\"6\"/><number><node><t val=\"0\"/><v val=\"40\"/></node></number>"
    "<life_time><node><t val=\"0\"/><v val=\"6\"/></node></life_time><random_life_time><node><t val=\"0\"/>"
    "<v val=\"1.2\"/></node></random_life_time><velocity><node><t val=\"0\"/><v val=\"0.5\"/></node>"
    "</velocity><random_velocity><node><t val=\"0\"/><v val=\"0.2\"/></node></random_velocity><direction>"
    "<mod_x></mod_x><mod_y><node><t val=\"0\"/><v val=\"1\"/></node></mod_y><mod_z></mod_z></direction>"
    "<random_direction><mod_x><node><t val=\"0\"/><v val=\"0.3\"/></node></mod_x><mod_y></mod_y><mod_z>"
    "<node><t val=\"0\"/><v val=\"0.3\"/></node></mod_z></random_direction><random_spin><node>"
    "<t val=\"0\"/><v val=\"1\"/></node></random_spin><random_size><node><t val=\"0\"/><v val=\"0.3\"/>"
    "</node></random_size><random_aspect></random_aspect><fade_color><mod_x><node><t val=\"0\"/>"
    "<v val=\"1\"/></node></mod_x><mod_y><node><t val=\"0\"/><v val=\"0\"/></node></mod_y><mod_z><node>"
    "<t val=\"0\"/><v val=\"0\"/></node></mod_z><mod_w><node><t val=\"0\"/><v val=\"1\"/></node></mod_w>"
    "</fade_color><resistance><node><t val=\"0\"/><v val=\"0.3\"/></node></resistance><size><mod_x><node>"
    "<t val=\"0\"/><v val=\"3\"/></node></mod_x><mod_y><node><t val=\"0\"/><v val=\"3\"/></node></mod_y>"
    "<mod_z></mod_z></size><spin><node><t val=\"0\"/><v val=\"0.4\"/></node></spin><gravity><mod_x>"
    "</mod_x><mod_y><node><t val=\"0\"/><v val=\"0.3\"/></node></mod_y><mod_z></mod_z></gravity>"
    "<random_gravity><mod_x></mod_x><mod_y></mod_y><mod_z></mod_z></random_gravity><random_offset>"
    "<mod_x></mod_x><mod_y></mod_y><mod_z></mod_z></random_offset><color><mod_x></mod_x><mod_y>"
    "</mod_y><mod_z></mod_z><mod_w></mod_w></color><hdr_color><node><t val=\"0\"/><v val=\"1\"/></node>"
    "</hdr_color><shadow_color><mod_x></mod_x><mod_y></mod_y><mod_z></mod_z><mod_w></mod_w>"
    "</shadow_color><distortion_intensity><node><t val=\"0\"/><v val=\"1\"/></node>"
    "</distortion_intensity><name>preview</name><priority val=\"0\"/><max_container_size val=\"0\"/>"
    "<camera_mask val=\"17\"/><mesh>particle.vq</mesh><texture>smoke.dds</texture>"
    "<texture_sequence_period val=\"0\"/><PartEmi2></PartEmi2><PartEmi3></PartEmi3></particle></root>";

bool IsPreviewRed(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > g + 60 && r > b + 60;
}

bool IsPreviewGreen(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return g > r + 60 && g > b + 40;
}

TEST(KorvaneProgram, InsertShowsTheParticleEditorWhoseEffectPlaysAndTakesAnEditedColourOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("particleedit"), {},
                                    {{"particleedit.py", MissionThatLasts(shipped)},
                                     {"particleedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}},
                                    {{"PARTICLES/a_preview.xml", kPreviewEffect}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:1024 -height:768");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor(
        [&] { return player.Log().find("In-game screen current for \"particleedit\"") != std::string::npos; }))
        << player.Log();
    testsupport::WindowRect window;
    ASSERT_TRUE(screen.x().FindProgramWindow(window));
    EXPECT_LT(screen.Count(kParticleEditorFace), 1000) << "no editor before the key";
    screen.x().Tap("Insert");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Particle editor shown") != std::string::npos; }));
    ASSERT_TRUE(screen.WaitForColour(copy, kParticleEditorFace, 20000)) << "the editor's window is drawn over the game";

    const TreeField field = FindTreeField(screen.Grab());
    ASSERT_TRUE(field.found) << "the editor's tree is on the screen";
    EXPECT_LT(CountInGame(screen.Grab(), IsPreviewRed), 50) << "nothing red plays before";
    // The tree's first row is the effect; its page's "Loop play" lies in the
    // panel below the tree (dialog units 13..87 across, 94..108 down, at six
    // by thirteen pixels to four by eight of them). The first play places the
    // stand in front of the camera, the second plays on it.
    ClickAt(screen, window, field.left + 40, field.top + CMETreeCtrl::kRowHeight / 2);
    const int loopX = field.left + (13 + 37) * 3 / 2;
    const int loopY = field.bottom + 5 + (94 + 7) * 13 / 8;
    ClickAt(screen, window, loopX, loopY);
    ClickAt(screen, window, loopX, loopY);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return CountInGame(screen.Grab(), IsPreviewRed) >= 300; }))
        << "the effect plays in front of the camera: " << CountInGame(screen.Grab(), IsPreviewRed);

    // The particle's "Fade Color" (the tree's thirteenth row) opens the
    // colour page: its strip's key picked, a green in the hue field turns the
    // new sprites green.
    ClickAt(screen, window, field.left + 60, field.top + 12 * CMETreeCtrl::kRowHeight + CMETreeCtrl::kRowHeight / 2);
    const int pageTop = field.bottom + 5;
    ClickAt(screen, window, field.left + 21, pageTop + 47);
    ClickAt(screen, window, field.left + 21 + 66, pageTop + 63 + 10);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        const programtest::ScreenPlayer::Shot shot = screen.Grab();
        return CountInGame(shot, IsPreviewGreen) >= 300 && CountInGame(shot, IsPreviewRed) < 50;
    })) << "the edited colour plays: " << CountInGame(screen.Grab(), IsPreviewGreen) << " green, "
        << CountInGame(screen.Grab(), IsPreviewRed) << " red";

    screen.x().Tap("Insert");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Particle editor hidden") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kParticleEditorFace) < 1000; }))
        << "and taken away";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
