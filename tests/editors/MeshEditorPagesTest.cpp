// The mesh editor's pages over the sample mesh, the texture names they store
// and the view object's animation controls.
#include "MeshEditorFixture.h"

#include "editors/MeshEditorPaths.h"

#include "config/FrameValues.h"
#include "scene/CSceneObject.h"

#include <cmath>

namespace meshedittest {
namespace {

// Works on strings alone; none of the paths has to exist.
TEST(MeshEditorPaths, TextureNamesAreRelativeOnlyWhenTheirFolderMatches)
{
    const std::string root = "/data/Game/GAMEDATA/";
    struct Case {
        const char* path;
        bool inGameData;
        const char* meshFolder;
        const char* name;
    };
    const Case cases[] = {
        {"/data/Game/GAMEDATA/TEXTURES/wood.dds", true, "/data/Game/GAMEDATA/MODELS/", "/TEXTURES/wood.dds"},
        {"\\data\\game\\gamedata\\TEXTURES\\wood.dds", true, "/data/Game/GAMEDATA/MODELS/", "\\TEXTURES\\wood.dds"},
        {"/elsewhere/wood.dds", true, "/data/Game/GAMEDATA/MODELS/", "/elsewhere/wood.dds"},
        {"/work/ship/TEXTURES/hull.dds", false, "/work/ship/MODELS/", "hull.dds"},
        {"/work/other/hull.dds", false, "/work/ship/MODELS/", "/work/other/hull.dds"},
        {"a.dds", false, "/w/m/", "a.dds"},
        {"x", false, "", "x"},
        {"", true, "", ""},
    };
    // In the game data the root is cut off and the separator after it stays:
    // "/data/Game/GAMEDATA/TEXTURES/wood.dds" becomes "/TEXTURES/wood.dds". The backslash row
    // shows that case and kind of slash do not matter for the match, while the remainder keeps its
    // own. Elsewhere the match is the TEXTURES folder beside the mesh's own folder, and only the
    // file name is left. A path that matches neither is kept whole.
    for (const Case& c : cases)
        EXPECT_EQ(meshpaths::TextureNameFor(c.path, c.inGameData, root, c.meshFolder), c.name) << c.path;
    // The way back: the name's leading separator must not double the one that ends the root.
    EXPECT_EQ(meshpaths::TexturePathFor("/TEXTURES/wood.dds", true, root, ""), root + "TEXTURES/wood.dds");
    EXPECT_EQ(meshpaths::TexturePathFor("hull.dds", false, root, "/work/ship/MODELS/"), "/work/ship/TEXTURES/hull.dds");
    // A name that already starts with a drive stays as it is, even for a mesh in the game data.
    EXPECT_EQ(meshpaths::TexturePathFor("c:/GAMEDATA/x.dds", true, root, ""), "c:/GAMEDATA/x.dds");
    // The root ends after the gamedata folder, found without regard to case. A path without such a
    // folder gets GAMEDATA/ added at its end.
    EXPECT_EQ(meshpaths::GameDataRootOf("/a/gamedata/b/"), "/a/gamedata/");
    EXPECT_EQ(meshpaths::GameDataRootOf("/a/b/"), "/a/b/GAMEDATA/");
}

TEST_F(MeshEditorTest, TheSubsetPageNamesTexturesAndMaterials)
{
    Open(Models() / "sample.vq");
    XSubset& box = Mesh().m_aLevels[0].m_aSubsets[0];
    // Selecting the item is what fills the page, so it comes before any field is read.
    Select(&box);
    CMESubsetDlg& page = dlg.SubsetPage();
    EXPECT_EQ(page.Field(CMESubsetDlg::kNameId).GetWindowText(), "box");
    EXPECT_EQ(page.Field(CMESubsetDlg::kMaterialId).GetWindowText(), "lit");
    EXPECT_EQ(page.Field(CMESubsetDlg::kColorId).GetWindowText(), "crate.dds");
    EXPECT_EQ(page.Field(CMESubsetDlg::kBumpId).GetWindowText(), "");
    EXPECT_EQ(page.Field(CMESubsetDlg::kVerticesId).GetWindowText(), std::to_string(box.m_nVertexCount));
    // A mesh in the game data: a texture under the root keeps the separator.
    Mesh().m_bInGameData = true;
    // Only the name is needed; the test never creates this file.
    const std::string texture = (dir.path() / "GAMEDATA" / "TEXTURES" / "wood.dds").string();
    // Queued before the button's handler runs, since the chooser is answered during that call.
    files.push_back(texture);
    // Slot 1 is the bump texture and slot 0 the colour texture.
    page.OnReloadTexture(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "load bump texture file");
    EXPECT_EQ(page.Field(CMESubsetDlg::kBumpId).GetWindowText(), "/TEXTURES/wood.dds");
    ASSERT_EQ(box.m_aTextures.GetSize(), 2u);
    EXPECT_EQ(std::string(box.m_aTextures[1].c_str()), "/TEXTURES/wood.dds");
    // The folder is kept without a trailing separator, so it ends in the last letter of TEXTURES.
    EXPECT_EQ(page.TextureFolder().back(), 'S') << "the chosen file's folder: " << page.TextureFolder();
    // A bump on a subset without names: an empty colour name before it.
    XSubset& handle = Mesh().m_aLevels[0].m_aSubsets[2];
    handle.m_aTextures.SetSize(0);
    Select(&handle);
    page.AssignTexture(texture, 1);
    // The slot is the index in the array, so a bump name needs an entry 0 before it, even an empty
    // one.
    ASSERT_EQ(handle.m_aTextures.GetSize(), 2u);
    EXPECT_TRUE(handle.m_aTextures[0].IsEmpty());
    // Materials: the effect's name without ".fx"; Delete Material empties it.
    files.push_back("C:\\GAME\\Materials\\shiny.fx");
    page.OnReloadMaterial();
    // Both the folder and the extension are cut, and the backslashes must count as separators on
    // any platform.
    EXPECT_EQ(std::string(handle.m_sMaterial.c_str()), "shiny");
    EXPECT_EQ(requests.back().filter, "\\Effects Files(*.fx)|*.fx|");
    dialogs::Wnd* pDelete = page.GetDlgItem(CMESubsetDlg::kDeleteMaterialId);
    ASSERT_NE(pDelete, nullptr);
    // The cast is unchecked and relies on this id belonging to a CMEButton. Clicking takes the
    // same way as a user would.
    static_cast<CMEButton*>(pDelete)->Click();
    EXPECT_TRUE(handle.m_sMaterial.IsEmpty());
    EXPECT_EQ(page.Field(CMESubsetDlg::kMaterialId).GetWindowText(), "");
    // A new name reaches the tree item.
    page.Field(CMESubsetDlg::kNameId).SetText("grip");
    // SetText puts the words into the field; the notification that follows has the page take them
    // over.
    page.Field(CMESubsetDlg::kNameId).NotifyChange();
    EXPECT_EQ(std::string(handle.m_sName.c_str()), "grip");
    EXPECT_EQ(ItemOf(&handle)->text, "grip");
}

TEST_F(MeshEditorTest, TheLevelPageMakesADetailEntryOnDemandAndReadsTheSizeAsANumber)
{
    Open(Models() / "sample.vq");
    XLevel& main = Mesh().m_aLevels[0];
    XLevel& low = Mesh().m_aLevels[1];
    CMELevelDlg& page = dlg.LevelPage();
    // Selected first so that the fields hold a known text, which the next selection is expected to
    // leave there.
    Select(&low);
    EXPECT_EQ(page.Field(CMELevelDlg::kSizeId).GetWindowText(), "0.500");
    // Without a detail entry the page has nothing to show for this level, and merely selecting it
    // must not make one up.
    main.m_aLods.SetSize(0);
    Select(&main);
    EXPECT_EQ(page.Field(CMELevelDlg::kStateId).GetWindowText(), "Default") << "the previous text stays";
    EXPECT_EQ(page.Field(CMELevelDlg::kSizeId).GetWindowText(), "0.500");
    // Text that is no usable number, "nan" included, is stored as 0. The first round creates the
    // detail entry and the later ones reuse it, so the count stays 1.
    for (const auto& [text, size] : {std::pair{"nan", 0.0f}, std::pair{"abc", 0.0f}, std::pair{"2.25", 2.25f}}) {
        page.Field(CMELevelDlg::kSizeId).SetText(text);
        page.Field(CMELevelDlg::kSizeId).NotifyChange();
        ASSERT_EQ(main.m_aLods.GetSize(), 1u);
        EXPECT_EQ(main.m_aLods[0].m_fDistance, size) << text;
    }
    // A renamed level renames the scene object's level found by the old name.
    page.Field(CMELevelDlg::kNameId).SetText("HIGH");
    page.Field(CMELevelDlg::kNameId).NotifyChange();
    EXPECT_EQ(std::string(main.m_sName.c_str()), "HIGH");
    EXPECT_EQ(ItemOf(&main)->text, "HIGH");
    // The result is an index, negative when the name is unknown.
    EXPECT_GE(View().GetMesh()->FindLevel("HIGH"), 0);
    // 2.25 is the last size typed in the loop, so the scene object must have followed that edit as
    // well as the renaming.
    EXPECT_FLOAT_EQ(View().GetMesh()->m_aLevels[uint32_t(View().GetMesh()->FindLevel("HIGH"))].m_aLods[0].fThreshold,
                    2.25f);
}

TEST_F(MeshEditorTest, TheAnimationPagePlaysAStoredSpeedOfZeroAtOneAndRenamesTheSceneAnimation)
{
    Open(Models() / "sample.vq");
    XAnimation& open = Mesh().m_aAnimations[1];
    // Set before the selection, because selecting the animation passes its speed on to the view
    // object.
    open.m_fSpeed = 0.0f;
    Select(&open);
    CMEAnimationDlg& page = dlg.AnimationPage();
    // At a speed of 0 the animation would stand still, so it is played at 1.
    EXPECT_EQ(View().GetSpeed(), 1.0f);
    EXPECT_EQ(page.Field(CMEAnimationDlg::kKeysId).GetWindowText(), "2");
    EXPECT_EQ(page.Field(CMEAnimationDlg::kNodesId).GetWindowText(), "2");
    EXPECT_EQ(page.Field(CMEAnimationDlg::kTypeId).GetWindowText(), "");
    EXPECT_EQ(page.Field(CMEAnimationDlg::kDurationId).GetWindowText(), "1.00");
    // A quarter of the range stands for speed 1, and half of it for speed 2 below.
    EXPECT_EQ(page.Slider().GetPos(), CMEAnimationDlg::kSliderRange / 4);
    page.Slider().MoveTo(CMEAnimationDlg::kSliderRange / 2);
    EXPECT_FLOAT_EQ(open.m_fSpeed, 2.0f);
    // Shown is the length divided by the speed: 1.00 at speed 2 gives 0.50.
    EXPECT_EQ(page.Field(CMEAnimationDlg::kDurationId).GetWindowText(), "0.50");
    page.Slider().MoveTo(0);
    EXPECT_FLOAT_EQ(open.m_fSpeed, 2.0f) << "a speed of 0 changes nothing";
    page.Field(CMEAnimationDlg::kNameId).SetText("lift");
    page.Field(CMEAnimationDlg::kNameId).NotifyChange();
    // The old name must be gone from the scene object, so the animation was renamed there and not
    // added a second time.
    EXPECT_EQ(View().GetMesh()->FindAnimation("open"), -1);
    EXPECT_GE(View().GetMesh()->FindAnimation("LIFT"), 0) << "found without case";
    EXPECT_EQ(ItemOf(&open)->text, "lift");
}

TEST_F(MeshEditorTest, TheSequenceButtonsStepThePausedPhaseWithinItsEnds)
{
    Open(Models() / "sample.vq");
    Select(&Mesh().m_aAnimations[1]);
    CMEAnimationDlg& page = dlg.AnimationPage();
    CMEMesh& view = View();
    // The clock is set by hand, so every phase below can be worked out exactly.
    CurrentFrame().fGameTime = 10.0f;
    page.OnButton(CMEAnimationDlg::kPlayId);
    EXPECT_TRUE(view.IsPlaying());
    CurrentFrame().fGameTime = 10.25f;
    page.OnButton(CMEAnimationDlg::kPauseId);
    EXPECT_TRUE(view.IsPaused());
    // A quarter of a second into an animation one second long, at speed 1, is phase 0.25.
    EXPECT_NEAR(view.GetPhase(), 0.25f, 1e-4f);
    page.OnButton(CMEAnimationDlg::kStepForwardId);
    // One step is a thirtieth, added to the phase that the pause stored.
    EXPECT_NEAR(view.GetPhase(), 0.25f + 1.0f / 30.0f, 1e-4f);
    page.OnButton(CMEAnimationDlg::kToEndId);
    page.OnButton(CMEAnimationDlg::kStepForwardId);
    EXPECT_EQ(view.GetPhase(), 1.0f) << "SF at the end keeps 1";
    page.OnButton(CMEAnimationDlg::kRewindId);
    page.OnButton(CMEAnimationDlg::kStepBackId);
    // Stepping back from the start stays at 0, the counterpart of the end above.
    EXPECT_EQ(view.GetPhase(), 0.0f);
    // Playing again starts where the pause left it.
    view.SetPhase(0.5f);
    page.OnButton(CMEAnimationDlg::kPlayId);
    // The clock still reads 10.25, so playing has to begin as if half the animation had already
    // run, and not from 0.
    EXPECT_NEAR(view.GetPlayingPhase(), 0.5f, 1e-4f);
    // The frame values are shared by the whole process, so the clock goes back to 0 for the tests
    // that follow.
    CurrentFrame().fGameTime = 0.0f;
}

TEST_F(MeshEditorTest, TheViewObjectKeepsThePhaseAcrossASpeedChangeAndPausesAnEmptyDurationAtZero)
{
    Open(Models() / "sample.vq");
    CMEMesh& view = View();
    CurrentFrame().fGameTime = 4.0f;
    view.SetAnimation("open");
    EXPECT_EQ(view.GetDuration(), 1.0f);
    view.Play();
    CurrentFrame().fGameTime = 4.3f;
    // From 4.0 to 4.3 at speed 1 gives a phase of about 0.3.
    const float fBefore = view.GetPlayingPhase();
    view.SetSpeed(3.0f);
    // If the new speed were applied to the whole time since Play, the phase would jump from 0.3 to
    // 0.9.
    EXPECT_NEAR(view.GetPlayingPhase(), fBefore, 1e-4f);
    CurrentFrame().fGameTime = 4.4f;
    // The 0.1 seconds since the change count three times, so the phase goes from 0.3 to 0.6.
    EXPECT_NEAR(view.GetPlayingPhase(), fBefore + 0.3f, 1e-4f) << "three times as fast from there";
    // "Default" has one key: no length, so playing only pauses at 0.
    view.SetAnimation("Default");
    // Choosing another animation ends the playing of the last one.
    EXPECT_FALSE(view.IsPlaying());
    // A phase other than 0, so that the 0 found below must come from Play.
    view.SetPhase(0.7f);
    ASSERT_EQ(view.GetDuration(), 0.0f);
    view.Play();
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_TRUE(view.IsPaused());
    EXPECT_EQ(view.GetPhase(), 0.0f);
    // An unknown animation selects nothing and keeps the duration.
    const float fDuration = view.GetDuration();
    view.SetAnimation("none");
    // -1 stands for no animation, as it does in the lookups by name.
    EXPECT_EQ(view.GetAnimationIndex(), -1);
    EXPECT_EQ(view.GetDuration(), fDuration);
    CurrentFrame().fGameTime = 0.0f;
}

} // namespace
} // namespace meshedittest
