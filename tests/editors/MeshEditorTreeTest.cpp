// The mesh editor's tree over the sample meshes: what it shows, what
// selecting shows on the view object, the menus' deletes, new levels,
// renames and imports, and what saving and reloading keep.
#include "MeshEditorFixture.h"

#include "scene/CSceneObject.h"

#include <algorithm>

namespace meshedittest {
namespace {

using Answer = dialogs::Desktop::Answer;

// Opens sample meshes in the editor dialog, works on them through tree items, menu commands and
// prompts, and compares three places that can differ: the tree's text, the mesh in memory and the
// mesh read afresh from disk. Items are found by the address of the record they stand for.
// Commands change the tree and the memory at once, but the file changes at a save, so a save
// stands between an edit and the check of the file. File prompts are answered from paths queued
// beforehand.
TEST_F(MeshEditorTest, TheTreeShowsLevelsSubsetsAnimationsAndTheHierarchyWithoutTheExtension)
{
    Open(Models() / "sample.vq");
    ASSERT_EQ(dlg.GetMeshCount(), 1u);
    // Two spaces of indent stand for one step of depth, so the second lid, below root and body, is
    // a hierarchy node and not MAIN's subset of the same name.
    const std::vector<std::string> expected = {
        "Levels sample", "  MAIN", "    box", "    lid", "    NoName", "  LOW", "    box_low",
        "Animations sample", "  Default", "  open",
        "Hierarchy sample", "  root", "    body", "      lid"};
    EXPECT_EQ(TreeLines(), expected);
    EXPECT_EQ(std::string(dlg.GetCurrentFolder().c_str()), Models().string() + "/");
    EXPECT_EQ(std::string(dlg.GetGameDataRoot().c_str()), (dir.path() / "GAMEDATA").string() + "/");
    EXPECT_FALSE(Mesh().m_bInGameData) << "a temporary folder is not the program's game data";
}

TEST_F(MeshEditorTest, AFileThatIsNoMeshOpensNothing)
{
    const fs::path broken = dir.write("broken.vq", "not a mesh at all");
    // Three ways to fail: wrong content, a missing path and a bare name handed straight to
    // AddMesh. The count and the tree are checked after all three, so a mesh added halfway would
    // show.
    Open(broken);
    Open(dir.path() / "missing.vq");
    dlg.AddMesh("x");
    EXPECT_EQ(dlg.GetMeshCount(), 0u);
    EXPECT_TRUE(TreeLines().empty());
    // Commands that need a mesh do nothing.
    dlg.OnSaveMesh();
    dlg.OnReloadMesh();
    dlg.OnRemoveMesh();
    EXPECT_FALSE(dlg.AddLevelsFromFile((Models() / "extra.vq").string().c_str()));
}

TEST_F(MeshEditorTest, SelectingLevelsDrawsThemAndShiftAddsOne)
{
    Open(Models() / "sample.vq");
    // These references are also the addresses Select looks items up by, so nothing in this test
    // may add a level: growing the array could move the records.
    XLevel& main = Mesh().m_aLevels[0];
    XLevel& low = Mesh().m_aLevels[1];
    Select(&main);
    EXPECT_EQ(dlg.Host().GetPage(), &dlg.LevelPage());
    EXPECT_TRUE(dlg.LevelPage().IsVisible());
    EXPECT_TRUE(View().IsLevelChosen());
    ASSERT_EQ(View().GetDrawnLevels().GetSize(), 1u);
    // The key state belongs to the shared desktop and is read while the selection is made. It has
    // to be let go before the next Select, or that one would add to the list too.
    dialogs::Desktop::Instance().SetKeyDown(dialogs::vk::kShift, true);
    Select(&low);
    dialogs::Desktop::Instance().SetKeyDown(dialogs::vk::kShift, false);
    ASSERT_EQ(View().GetDrawnLevels().GetSize(), 2u) << "with Shift held both levels are drawn";
    Select(&main);
    EXPECT_EQ(View().GetDrawnLevels().GetSize(), 1u) << "without Shift the list starts again";

    // A subset becomes the only selected one, counted over all levels.
    Select(&low.m_aSubsets[0]);
    EXPECT_EQ(dlg.Host().GetPage(), &dlg.SubsetPage());
    ASSERT_EQ(View().GetSelectedSubsets().GetSize(), 1u);
    // MAIN holds three subsets, numbered 0 to 2, so the first subset of LOW is 3 + 0 = 3.
    EXPECT_EQ(View().GetSelectedSubsets()[0], 3u);
    Select(&Mesh().m_aAnimations[1]);
    EXPECT_EQ(dlg.Host().GetPage(), &dlg.AnimationPage());
    EXPECT_EQ(std::string(View().GetAnimationName().c_str()), "open");
}

TEST_F(MeshEditorTest, MenusFollowTheItemsKind)
{
    Open(Models() / "sample.vq");
    const auto texts = [this](const void* pRecord) {
        std::vector<std::string> out;
        // Text, command number and order are folded into one list, so a single comparison covers
        // all three. The record must have a tree item, as the result of ItemOf is dereferenced.
        for (const dialogs::MenuItem& item : dlg.MenuFor(*ItemOf(pRecord)))
            out.push_back(item.text + ":" + std::to_string(item.command));
        return out;
    };
    EXPECT_EQ(texts(&Mesh().m_aLevels[0]), (std::vector<std::string>{"Delete:1", "New level:2", "Add level:3"}));
    EXPECT_EQ(texts(&Mesh().m_aAnimations[0]), (std::vector<std::string>{"Delete:1", "Add animation:4"}));
    EXPECT_EQ(texts(&Mesh().m_aLevels[0].m_aSubsets[0]), (std::vector<std::string>{"Delete:1"}));
    // Delete has the same number for levels, animations, subsets and nodes, so the command alone
    // does not say what to delete; the item it is run on does.
    EXPECT_EQ(texts(&Mesh().m_Hierarchy.m_aChildren[0]), (std::vector<std::string>{"Rename:5", "Delete:1"}));
}

TEST_F(MeshEditorTest, ADeletedLevelLeavesTheFileOnlyWhenSaved)
{
    Open(Models() / "sample.vq");
    const fs::path file = Models() / "sample.vq";
    dlg.RunMenuCommand(ItemOf(&Mesh().m_aLevels[1]), CMEMainDlg::kCmdDelete);
    const std::vector<std::string> lines = TreeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  LOW"), 0) << "the item goes at once";
    EXPECT_EQ(Read(file).m_aLevels.GetSize(), 2u) << "unsaved, the file keeps it";
    // The flagged record keeps its place in the array until the save purges it, so a count taken
    // from memory can be higher than the number of levels in the tree.
    EXPECT_EQ(Mesh().m_aLevels.GetSize(), 2u) << "the record is only flagged";
    dlg.OnSaveMesh();
    const XMesh saved = Read(file);
    ASSERT_EQ(saved.m_aLevels.GetSize(), 1u);
    EXPECT_EQ(std::string(saved.m_aLevels[0].m_sName.c_str()), "MAIN");
}

TEST_F(MeshEditorTest, NewLevelsAndImportedLevelsJoinTheMesh)
{
    Open(Models() / "sample.vq");
    dlg.RunMenuCommand(ItemOf(&Mesh().m_aLevels[0]), CMEMainDlg::kCmdNewLevel);
    ASSERT_EQ(Mesh().m_aLevels.GetSize(), 3u);
    // The command is run on the first level's item, yet the new level goes to the end: two levels
    // become three and the new one has index 2.
    EXPECT_EQ(std::string(Mesh().m_aLevels[2].m_sName.c_str()), "NEW_LEVEL");
    // The path has to be queued before the command, which asks for the file and imports it before
    // it returns.
    files.push_back((Other() / "extra.vq").string());
    // The first level's address is taken again here because the array has grown since the last
    // lookup.
    dlg.RunMenuCommand(ItemOf(&Mesh().m_aLevels[0]), CMEMainDlg::kCmdAddLevel);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "VQFile (*.vq)|*.vq|");
    EXPECT_EQ(requests[0].initialName, "*.vq");
    ASSERT_EQ(Mesh().m_aLevels.GetSize(), 4u);
    EXPECT_EQ(std::string(Mesh().m_aLevels[3].m_sName.c_str()), "EXTRA");
    const std::vector<std::string> lines = TreeLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    extra_box"), lines.end());
    // A broken file adds nothing.
    const fs::path broken = dir.write("broken.vq", std::string(40, '\x03'));
    EXPECT_FALSE(dlg.AddLevelsFromFile(broken.string().c_str()));
    EXPECT_EQ(Mesh().m_aLevels.GetSize(), 4u);
}

TEST_F(MeshEditorTest, AnImportedDefaultIsNamedAfterItsFileAndKeepsOnlyNodesThatArePresent)
{
    Open(Models() / "sample.vq");
    ASSERT_TRUE(dlg.AddAnimationsFromFile((Other() / "extra.vq").string().c_str()));
    // The two animations of the sample come first, so the two imported ones stand at 2 and 3. The
    // sample already has a Default, which is why the imported one needs another name.
    ASSERT_EQ(Mesh().m_aAnimations.GetSize(), 4u);
    const XAnimation& imported = Mesh().m_aAnimations[2];
    EXPECT_EQ(std::string(imported.m_sName.c_str()), "extra_Default");
    ASSERT_EQ(imported.m_aKeys.GetSize(), 1u);
    // Transforms are matched to the sample's nodes by name. Its hierarchy has root, body and lid,
    // so body stays and a transform for any other node is dropped.
    ASSERT_EQ(imported.m_aKeys[0].m_aTransforms.GetSize(), 1u) << "the antenna is no node of the sample";
    EXPECT_EQ(std::string(imported.m_aKeys[0].m_aTransforms[0].m_sName.c_str()), "body");
    EXPECT_EQ(std::string(Mesh().m_aAnimations[3].m_sName.c_str()), "wave") << "other names are kept";
    EXPECT_EQ(Mesh().m_aAnimations[3].m_aKeys[0].m_aTransforms.GetSize(), 1u);
}

TEST_F(MeshEditorTest, NodeRenamesApplyInOrderToTheAnimationKeysAtTheSave)
{
    Open(Models() / "sample.vq");
    // The path is root, body, lid. Renaming changes the node in place, so this reference stays
    // good as the key for ItemOf throughout.
    XHierarchy& lid = Mesh().m_Hierarchy.m_aChildren[0].m_aChildren[0];
    const auto rename = [&](const char* pszTo) {
        // The command returns with the input dialog still open; the rename happens when OnOK is
        // called below. A failed ASSERT_NE leaves this lambda only, not the test.
        dlg.RunMenuCommand(ItemOf(&lid), CMEMainDlg::kCmdRename);
        CInputDialog* pInput = dlg.InputDialog();
        ASSERT_NE(pInput, nullptr);
        EXPECT_EQ(pInput->Edit().GetWindowText(), std::string(lid.m_sName.c_str())) << "it opens on the name";
        pInput->Edit().SetText(pszTo);
        pInput->OnOK();
    };
    // Two steps are recorded, lid to B and B to C. Applied in that order, a key named lid ends as
    // C; in reverse, B to C would find nothing and the key would be left as B.
    rename("B");
    rename("C");
    ASSERT_EQ(dlg.Renames().size(), 2u);
    EXPECT_EQ(std::string(lid.m_sName.c_str()), "C");
    EXPECT_EQ(ItemOf(&lid)->text, "C");
    // Cancel changes nothing.
    dlg.RunMenuCommand(ItemOf(&lid), CMEMainDlg::kCmdRename);
    dlg.InputDialog()->Edit().SetText("D");
    dlg.InputDialog()->OnCancel();
    EXPECT_EQ(std::string(lid.m_sName.c_str()), "C");
    dlg.OnSaveMesh();
    // The list is emptied once the keys are rewritten, so a later save does not apply the same
    // steps again.
    EXPECT_TRUE(dlg.Renames().empty());
    const XMesh saved = Read(Models() / "sample.vq");
    for (const XAnimation& animation : saved.m_aAnimations)
        for (const XKey& key : animation.m_aKeys) {
            ASSERT_EQ(key.m_aTransforms.GetSize(), 2u);
            EXPECT_EQ(std::string(key.m_aTransforms[1].m_sName.c_str()), "C") << animation.m_sName.c_str();
        }
}

TEST_F(MeshEditorTest, EmptyTextureNamesGoOnlyFromTheEndSoABumpKeepsItsSlot)
{
    Open(Models() / "sample.vq");
    XSubset& box = Mesh().m_aLevels[0].m_aSubsets[0];
    box.m_aTextures.SetSize(0);
    for (const char* name : {"", "bump.dds", ""})
        box.m_aTextures.Add(StringA(name));
    dlg.OnSaveMesh();
    const XMesh saved = Read(Models() / "sample.vq");
    const XSubset& stored = saved.m_aLevels[0].m_aSubsets[0];
    // A texture's position is its slot. The last empty name is cut, three to two, but the first
    // stays, since dropping it would move the bump from slot 1 to slot 0.
    ASSERT_EQ(stored.m_aTextures.GetSize(), 2u);
    EXPECT_TRUE(stored.m_aTextures[0].IsEmpty());
    EXPECT_EQ(std::string(stored.m_aTextures[1].c_str()), "bump.dds");
}

TEST_F(MeshEditorTest, ReloadGivesTheSameTreeAndEachMeshIsSavedInItsOwnFolder)
{
    Open(Models() / "sample.vq");
    Open(Other() / "extra.vq");
    ASSERT_EQ(dlg.GetMeshCount(), 2u);
    // The first mesh's save goes to its own folder, not the last one's.
    Mesh(0).m_aLevels[0].m_sName = "RENAMED";
    dlg.SaveMesh(0);
    EXPECT_EQ(std::string(Read(Models() / "sample.vq").m_aLevels[0].m_sName.c_str()), "RENAMED");
    // The second folder, opened last, has a sample.vq of its own. A save that went by the current
    // folder would overwrite it, and its first level would no longer be MAIN.
    EXPECT_EQ(std::string(Read(Other() / "sample.vq").m_aLevels[0].m_sName.c_str()), "MAIN");
    const std::vector<std::string> before = TreeLines();
    // Selecting an item of the second mesh makes that mesh current, and the reload acts on the
    // current one.
    Select(&Mesh(1).m_aLevels[0]);
    ASSERT_EQ(dlg.GetCurrentMesh(), 1);
    dlg.OnReloadMesh();
    EXPECT_EQ(TreeLines(), before);
    ASSERT_NE(dlg.Mesh(1).View(), nullptr);
    EXPECT_EQ(dlg.Mesh(1).View()->GetMesh()->m_aLevels.GetSize(), 1u);
    dlg.RemoveMesh(0);
    EXPECT_EQ(dlg.GetMeshCount(), 1u);
    // The remaining mesh moves from index 1 to 0, and the current index has to move with it or it
    // would point past the end.
    EXPECT_EQ(dlg.GetCurrentMesh(), 0);
    EXPECT_EQ(TreeLines().front(), "Levels extra");
}

TEST_F(MeshEditorTest, SaveAsWritesThePurgedMeshToTheChosenFile)
{
    Open(Models() / "sample.vq");
    dlg.RunMenuCommand(ItemOf(&Mesh().m_aAnimations[1]), CMEMainDlg::kCmdDelete);
    const fs::path copy = dir.path() / "copy.vq";
    files.push_back(copy.string());
    dlg.OnSaveMeshAs();
    ASSERT_EQ(requests.size(), 1u);
    std::string folder = requests[0].initialFolder;
    // Separators are made alike first, so the comparison holds whichever kind the request uses.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    EXPECT_EQ(folder, Models().string()) << "the current folder without its last separator";
    // The deleted animation was only flagged in memory; the copy is written without it, so two
    // become one.
    EXPECT_EQ(Read(copy).m_aAnimations.GetSize(), 1u);
}

} // namespace
} // namespace meshedittest
