// The running game's mesh editor: during the torpedo run Scroll Lock shows
// the editor's window over the game; a mesh of the player's opens on the
// scene through the path typed into its file chooser, the subset picked in
// its tree is drawn again in the highlight, the saved file reads back as the
// same mesh, and Scroll Lock again hides the window.
#include "EditorProgramSupport.h"

#include "editors/CMETreeCtrl.h"

#include "scene/XMesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace editorprogram;

// The editor's face colour: its panels and buttons.
constexpr uint32_t kEditorFace = 0xD4D0C8u;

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

// The highlight's half-transparent magenta over whatever lies behind it:
// red and blue well above green.
bool IsHighlight(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > g + 90 && b > g + 90;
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

    // The tree's white field gives the window's place: it starts 7 dialog
    // units in, one and a half pixels each.
    const programtest::ScreenPlayer::Shot shown = screen.Grab();
    const TreeField field = FindTreeField(shown);
    ASSERT_TRUE(field.found) << "the editor's tree is on the screen";
    const auto clickAt = [&](int x, int y) { ClickAt(screen, window, x, y); };
    const auto clickDlu = [&](float xDlu, float yDlu) {
        clickAt(field.left + static_cast<int>((xDlu - 7.0f) * 1.5f), field.top + static_cast<int>((yDlu - 7.0f) * 1.5f));
    };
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
    EXPECT_LT(CountInGame(screen.Grab(), IsHighlight), 20) << "nothing is highlighted before a subset is picked";
    clickAt(field.left + 40, field.top + 2 * CMETreeCtrl::kRowHeight + CMETreeCtrl::kRowHeight / 2);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return selectedRows() >= 1000; })) << selectedRows();
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return CountInGame(screen.Grab(), IsHighlight) >= 100; }))
        << "the picked subset is drawn again in the highlight: " << CountInGame(screen.Grab(), IsHighlight);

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
