// The running game's mesh editor: during the torpedo run Scroll Lock shows
// the editor's window over the game; a mesh of the player's opens on the
// scene through the path typed into its file chooser, the subset picked in
// its tree is drawn again in the highlight, the saved file reads back as the
// same mesh, and Scroll Lock again hides the window.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include "editors/CMETreeCtrl.h"

#include "scene/XMesh.h"

#include "platform/dialogs/Dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The editor's face colour: its panels and buttons.
constexpr uint32_t kEditorFace = 0xD4D0C8u;

// The highlight's half-transparent magenta over whatever lies behind it:
// red and blue well above green.
bool IsHighlight(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > g + 90 && b > g + 90;
}

// Highlighted pixels in the game's picture: left of the editor's window and
// above the panels at the bottom (whose buttons have the colour too).
int CountHighlight(const programtest::ScreenPlayer::Shot& shot)
{
    int n = 0;
    for (int y = 0; y < shot.height * 8 / 10; ++y)
        for (int x = 0; x < shot.width * 6 / 10; ++x)
            n += IsHighlight(shot.At(x, y)) ? 1 : 0;
    return n;
}

// The tree's selected row.
constexpr uint32_t kSelection = 0x3399FFu;

// A caption of the editor layer's windows: a half-transparent slate blue.
bool IsCaption(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return b > r + 50 && b > g + 50 && r > 50 && r < 110;
}

// The torpedo run, lasting while the editor works: no torpedo leaves by
// itself, so the transport stays afloat and the debriefing does not come.
std::string MissionThatLasts(const fs::path& shipped)
{
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    const std::string launch = "AUTO_LAUNCH_AFTER = 10.0";
    const size_t launchAt = script.find(launch);
    if (launchAt != std::string::npos)
        script.replace(launchAt, launch.size(), "AUTO_LAUNCH_AFTER = 1.0e9");
    // The boat lies off the origin, where the editor sets the meshes it
    // opens; once the camera has come round behind the boat it stays where
    // it is, so the mesh ahead is in view and the editor's fit leaves it.
    script += "\nif boat is not None:\n"
              "    boat.setPosition(float3(-15.0, 0.0, -40.0))\n"
              "_runThink = think\n"
              "_cameraFixed = False\n"
              "def think():\n"
              "    global _cameraFixed\n"
              "    _runThink()\n"
              "    camera = _camera.getCamera()\n"
              "    if not _cameraFixed and now() > 3.0 and camera is not None:\n"
              "        camera.setFixedLookPolicy()\n"
              "        _cameraFixed = True\n";
    return script;
}

// Levels with their subsets, then the animations: what the editor's tree
// shows of a mesh.
std::vector<std::string> Outline(const XMesh& mesh)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < mesh.m_aLevels.GetSize(); ++i) {
        lines.emplace_back(mesh.m_aLevels[i].m_sName.c_str());
        for (uint32_t j = 0; j < mesh.m_aLevels[i].m_aSubsets.GetSize(); ++j)
            lines.push_back("  " + std::string(mesh.m_aLevels[i].m_aSubsets[j].m_sName.c_str()));
    }
    for (uint32_t i = 0; i < mesh.m_aAnimations.GetSize(); ++i)
        lines.push_back("* " + std::string(mesh.m_aAnimations[i].m_sName.c_str()));
    return lines;
}

// Waits, a minute at most, until the program has logged the text.
bool WaitForLog(programtest::RunningCopy& copy, const programtest::Player& player, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    copy.WaitFor([&] { return player.Log().find(text) != std::string::npos || std::chrono::steady_clock::now() > deadline; });
    return player.Log().find(text) != std::string::npos;
}

// Clicks, and clicks again while the program has not answered within a few
// seconds: a slow frame may take the press before the pointer's move.
template <typename Click, typename Condition>
bool ClickUntil(programtest::RunningCopy& copy, Click click, Condition condition)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        click();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        copy.WaitFor([&] { return condition() || std::chrono::steady_clock::now() > deadline; });
        if (condition())
            return true;
    }
    return false;
}

// The mesh editor's tree: a white field in the window's right part, whose
// edges stand at known dialog units. The editor's layer draws dialog units
// at its own font's size, so the scale is read off the screen.
struct TreeField {
    bool found = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int ToX(float xDlu) const { return left + static_cast<int>((xDlu - 7.0f) * float(right - left) / 196.0f); }
    int ToY(float yDlu) const { return top + static_cast<int>((yDlu - 7.0f) * float(bottom - top) / 153.0f); }
};

TreeField FindTreeField(const programtest::ScreenPlayer::Shot& shot)
{
    constexpr uint32_t kWhite = 0xFFFFFFu;
    TreeField field;
    const int x = shot.width - 100;
    int y = 0;
    while (y < shot.height / 2 && shot.At(x, y) != kWhite)
        ++y;
    field.top = y;
    while (y < shot.height && shot.At(x, y) == kWhite)
        ++y;
    field.bottom = y;
    const int row = (field.top + field.bottom) / 2;
    int left = x;
    while (left > 0 && shot.At(left - 1, row) == kWhite)
        --left;
    int right = x;
    while (right + 1 < shot.width && shot.At(right + 1, row) == kWhite)
        ++right;
    // The field's one-pixel frame belongs to the tree's rectangle.
    field.top -= 1;
    field.bottom += 1;
    field.left = left - 1;
    field.right = right + 2;
    field.found = field.bottom - field.top > 100 && field.right - field.left > 150;
    return field;
}

TEST(KorvaneProgram, ScrollLockShowsTheMeshEditorWhichOpensHighlightsAndSavesAMeshOverTheTorpedoRun)
{
    const fs::path built(programtest::BuiltFolder());
    const fs::path shipped = built / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("meshedit"), {},
                                    {{"meshedit.py", MissionThatLasts(shipped)},
                                     {"meshedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    // A mesh of the player's own, outside the game data, which saving rewrites.
    const fs::path meshes = folder.Program().parent_path() / "meshes";
    fs::create_directories(meshes);
    for (const char* name : {"sample.vq", "crate.dds"})
        fs::copy_file(built / "gamedata" / "OBJECTS" / "editor" / name, meshes / name);
    const fs::path sample = meshes / "sample.vq";
    XMesh original;
    ASSERT_TRUE(original.LoadFromFile(sample.string().c_str()));

    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:1024 -height:768");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("In-game screen current for \"meshedit\"") != std::string::npos; }))
        << player.Log();
    testsupport::WindowRect window;
    ASSERT_TRUE(screen.x().FindProgramWindow(window));
    EXPECT_LT(screen.Count(kEditorFace), 1000) << "no editor before the key";
    screen.x().Tap("Scroll_Lock");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Mesh editor shown") != std::string::npos; }));
    ASSERT_TRUE(screen.WaitForColour(copy, kEditorFace, 20000)) << "the editor's window is drawn over the game";

    // The tree's white field gives the window's place and scale: it spans
    // dialog units 7 to 203 across and 7 to 160 down.
    const programtest::ScreenPlayer::Shot shown = screen.Grab();
    const TreeField field = FindTreeField(shown);
    ASSERT_TRUE(field.found) << "the editor's tree is on the screen";
    // A software-drawn frame of the game under the sanitizers takes longer
    // than the hand's steps: the pointer rests on its place for a few frames
    // before the button goes down, and stays down for a few more.
    const auto clickAt = [&](int x, int y) {
        screen.x().MoveTo(window.x + x, window.y + y);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        screen.x().Press(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screen.x().Release(1);
    };
    const auto clickDlu = [&](float xDlu, float yDlu) { clickAt(field.ToX(xDlu), field.ToY(yDlu)); };
    const auto clickButton = [&](int xDlu, int yDlu) { clickDlu(xDlu + 30.0f, yDlu + 6.5f); };

    // "Add Mesh" asks for the file; the path typed into the chooser opens it.
    // The chooser stands at the screen's middle, its path field below its
    // caption; it is drawn a frame or more after the click.
    const int chooserTop = window.height / 2 - 150;
    const auto chooserShown = [&] {
        const programtest::ScreenPlayer::Shot shot = screen.Grab();
        int n = 0;
        for (int y = chooserTop; y < chooserTop + 20; ++y)
            for (int x = window.width / 2 - 150; x < window.width / 2 + 150; ++x)
                n += IsCaption(shot.At(x, y)) ? 1 : 0;
        return n > 1000;
    };
    ASSERT_TRUE(ClickUntil(copy, [&] { clickButton(16, 389); }, chooserShown)) << "the file chooser is shown";
    clickAt(window.width / 2, chooserTop + 36);
    screen.x().Type(sample.string());
    // "OK" below the chooser's list of files.
    clickAt(window.width / 2 - 179, chooserTop + 268);
    ASSERT_TRUE(WaitForLog(copy, player, "Mesh " + sample.string() + " opened")) << player.Log();

    // The tree's third row is the first subset ("Levels sample", "MAIN",
    // "box"): picked, the row takes the selection's colour and the box on the
    // scene its highlight.
    const auto selectedRows = [&] {
        const programtest::ScreenPlayer::Shot shot = screen.Grab();
        int n = 0;
        for (int y = field.top; y < field.bottom; ++y)
            for (int x = field.left; x < field.right; ++x)
                n += shot.At(x, y) == kSelection ? 1 : 0;
        return n;
    };
    EXPECT_LT(selectedRows(), 100);
    EXPECT_LT(CountHighlight(screen.Grab()), 20) << "nothing is highlighted before a subset is picked";
    clickAt(field.left + 40, field.top + 2 * CMETreeCtrl::kRowHeight + CMETreeCtrl::kRowHeight / 2);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return selectedRows() >= 1000; })) << selectedRows();
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return CountHighlight(screen.Grab()) >= 100; }))
        << "the picked subset is drawn again in the highlight: " << CountHighlight(screen.Grab());

    // "Save Mesh" writes the mesh where it was read from; it reads back alike.
    clickButton(77, 389);
    ASSERT_TRUE(WaitForLog(copy, player, "Mesh " + sample.string() + " saved")) << player.Log();
    XMesh saved;
    ASSERT_TRUE(saved.LoadFromFile(sample.string().c_str()));
    EXPECT_EQ(Outline(saved), Outline(original));

    screen.x().Tap("Scroll_Lock");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Mesh editor hidden") != std::string::npos; }));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kEditorFace) < 1000; })) << "and taken away";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
