/*
 * Checks game objects that carry a mesh: stepping and posing its animations, hanging children on
 * its nodes, node matrices, bounds and the editor's menu. Tests build a small node tree in memory,
 * place an object on it under a scene root and advance the root's clock by steps. The muzzle's x
 * then tells which pose was reached, since the fire animation moves it by 10 units per second. The
 * last tests make the same calls on sample meshes loaded from disk. The root owns the placed
 * objects and is released before the scene object registry is emptied.
 */
#include "WorldFixture.h"

#include "edax/EdaxEditor.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "world/CGameObject.h"
#include "world/SCALED_ANI.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace worldtest {
namespace {

// One node's place in the test data: its name and its shift along x. The name is a borrowed
// pointer and has to outlive the pose, as the string literals used here do.
struct NodeX {
    const char* node;
    float x;
};

// Appends an animation whose keys each hold a transform for a single node, so a key says nothing
// about the other nodes. Times are in seconds, and the x goes into row 3 of the matrix, which
// holds the translation.
void AddGameObjectTestAnimation(XMesh& mesh, const char* pszName, std::initializer_list<std::pair<float, NodeX>> keys)
{
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = pszName;
    for (const auto& [fTime, pose] : keys) {
        XKey& key = *anim.m_aKeys.AddNew();
        key.m_fTime = fTime;
        XTransform& transform = *key.m_aTransforms.AddNew();
        transform.m_sName = pose.node;
        transform.m_mxTransform = float4x4::Identity();
        transform.m_mxTransform.m[3][0] = pose.x;
    }
}

// body (0) > arm (1) > tip (2); bj_spine (3) > bj_neck (4), bj_tail (5);
// muzzle (6). "Default" puts the arm at x = 1 and the muzzle at x = 2;
// "fire" takes the muzzle from 0 to 10 in 1 s, "spin" the tip from 0 to 4
// in 2 s, "blink" is a single key (no duration).
XMesh MakeGameObjectTestMesh(bool bAnimated, bool bDefault = true)
{
    // Each reference into a children array is used up before that same array gets its next
    // element, so growth of the array cannot leave it dangling. Keep that order when adding nodes.
    XMesh mesh;
    mesh.m_Hierarchy.m_sName = "root";
    XHierarchy& body = *mesh.m_Hierarchy.m_aChildren.AddNew();
    body.m_sName = "body";
    XHierarchy& arm = *body.m_aChildren.AddNew();
    arm.m_sName = "arm";
    arm.m_aChildren.AddNew()->m_sName = "tip";
    XHierarchy& spine = *mesh.m_Hierarchy.m_aChildren.AddNew();
    spine.m_sName = "bj_spine";
    spine.m_aChildren.AddNew()->m_sName = "bj_neck";
    spine.m_aChildren.AddNew()->m_sName = "bj_tail";
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "muzzle";
    mesh.m_Bounds = AABB({-1, -1, -1}, {1, 2, 3});
    if (bDefault) {
        // Added first, so "Default" has index 0 and fire, spin and blink follow as 1, 2 and 3.
        // Without it they move down by one, which matters where a test checks an index.
        XAnimation& def = *mesh.m_aAnimations.AddNew();
        def.m_sName = "Default";
        XKey& key = *def.m_aKeys.AddNew();
        for (const NodeX& pose : {NodeX{"body", 0.0f}, NodeX{"arm", 1.0f}, NodeX{"muzzle", 2.0f}}) {
            XTransform& transform = *key.m_aTransforms.AddNew();
            transform.m_sName = pose.node;
            transform.m_mxTransform = float4x4::Identity();
            transform.m_mxTransform.m[3][0] = pose.x;
        }
    }
    if (bAnimated) {
        AddGameObjectTestAnimation(mesh, "fire", {{0.0f, {"muzzle", 0.0f}}, {1.0f, {"muzzle", 10.0f}}});
        AddGameObjectTestAnimation(mesh, "spin", {{0.0f, {"tip", 0.0f}}, {2.0f, {"tip", 4.0f}}});
        AddGameObjectTestAnimation(mesh, "blink", {{0.0f, {"tip", 7.0f}}});
    }
    return mesh;
}

// Gives the tests a running scene root whose clock starts at 1 s. Place puts an object with a mesh
// of its own under it, and Step runs one frame, so a track advances by the sum of the steps.
class GameObjectTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        m_root.pRoot->Resume();
        m_root.pRoot->SetGameTime(1.0f);
        m_root->UpdateScene();
    }
    // The root goes first, because the objects under it still use meshes from the registry. The
    // base fixture is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        m_root.pRoot->Release();
        m_root.pRoot = nullptr;
        ClearSceneObjectRegistry();
        WorldFixture::TearDown();
    }
    CGameObject* Place(bool bAnimated, bool bDefault = true)
    {
        XMesh mesh = MakeGameObjectTestMesh(bAnimated, bDefault);
        auto* pObject = new CGameObject(CSceneObject::Create(mesh, nullptr, false));
        m_root->AttachChild(pObject);
        return pObject;
    }
    // Exact binary steps keep the game time exact.
    void Step(float fSeconds) { Frame(*m_root, fSeconds); }
    // Reads the node's x relative to its parent node. The node has to exist and the object has to
    // be posed, since the index is used unchecked and the pose can be empty.
    static float NodeX(CGameObject& object, const char* pszNode)
    {
        return object.GetNodeLocals()[uint32_t(object.GetMesh()->FindNode(pszNode))].Translation().x;
    }

    RootHolder m_root;
};

TEST_F(GameObjectTest, TracksStepOnTheGameClockAndEndInTheFrameTheyPassTheirDuration)
{
    struct Case {
        const char* what;
        int loop;
        int reverse;
        std::vector<float> steps;
        float x;         // the muzzle after the steps
        uint32_t tracks;  // playing after the steps
    };
    // The muzzle is at 10 times the track's time. For 0.25 + 1024 s the loop takes off the whole
    // seconds and leaves 0.25, so x is 2.5. For 0.5 + 1.0 s without a loop the time stops at 1 and
    // x is 10; reversed, it stops at 0.
    for (const Case& c : {
             Case{"half way", 0, 0, {0.5f}, 5.0f, 1u},
             Case{"the end pose once, then gone", 0, 0, {0.5f, 1.0f}, 10.0f, 0u},
             Case{"reversed ends at the start", 0, 1, {1.5f}, 0.0f, 0u},
             Case{"a loop at its duration stays at the end", 1, 0, {1.0f}, 10.0f, 1u},
             Case{"a loop past it wraps", 1, 0, {1.0f, 0.25f}, 2.5f, 1u},
             Case{"a long way past it wraps too", 1, 0, {0.25f, 1024.0f}, 2.5f, 1u},
         }) {
        CGameObject* pObject = Place(true);
        // A duration of 0 takes the animation's own length, 1 s for fire, and an index of -1
        // leaves the choice to the name.
        pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, c.loop, c.reverse, "fire", -1});
        for (const float fStep : c.steps)
            Step(fStep);
        EXPECT_FLOAT_EQ(NodeX(*pObject, "muzzle"), c.x) << c.what;
        EXPECT_EQ(pObject->GetPlayingAnimations().GetSize(), c.tracks) << c.what;
        pObject->Release();
    }
}

TEST_F(GameObjectTest, OneTrackPerAnimationAndZeroDurationsNeverHang)
{
    CGameObject* pObject = Place(true);
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 1, 0, "spin", -1});
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, nullptr, pObject->GetMesh()->FindAnimation("fire")});
    // Names match without regard to case, so this restarts spin, now with 4 s in place of its own
    // 2 s. The new track goes to the tail, behind fire, and the count stays at 2.
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 4.0f, 1, 0, "SPIN", -1});
    ASSERT_EQ(pObject->GetPlayingAnimations().GetSize(), 2u);
    EXPECT_FLOAT_EQ(pObject->GetPlayingAnimations().GetTail()->value.fDuration, 4.0f);
    for (const char* pszUnknown : {"nothing", ""})
        pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, pszUnknown, -1});
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, nullptr, 99});
    EXPECT_EQ(pObject->GetPlayingAnimations().GetSize(), 2u);
    pObject->StopAnimation("spin", -1);
    EXPECT_EQ(pObject->GetPlayingAnimations().GetSize(), 1u);

    // "blink" has no duration: looping it holds its pose, once it ends at once.
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 1, 0, "blink", -1});
    // fire is at 0.5 of its 1 s here, so both tracks are left. spin was stopped, which leaves
    // blink as the one track that poses the tip.
    Step(0.5f);
    EXPECT_FLOAT_EQ(NodeX(*pObject, "tip"), 7.0f);
    EXPECT_EQ(pObject->GetPlayingAnimations().GetSize(), 2u);
    pObject->StopAnimation("blink", -1);
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, "blink", -1});
    // This brings fire to 0.75 s, still short of its end, so the one track that can run out in
    // this frame is the blink that does not loop.
    Step(0.25f);
    ASSERT_EQ(pObject->GetPlayingAnimations().GetSize(), 1u) << "only fire is left";
    EXPECT_EQ(pObject->GetPlayingAnimations().GetHead()->value.nAnimation, pObject->GetMesh()->FindAnimation("fire"));
}

// A child hung on a node is placed in one of two ways: by copying the node's matrix once, with -1
// as its locator, or by keeping the node's index and following the node in later frames.
TEST_F(GameObjectTest, ChildrenOnNodesAreFixedUnlessTheMeshCanMove)
{
    // One animation: the child takes the node's matrix once.
    CGameObject* pStill = Place(false);
    pStill->SetLocalMatrix(MakeYRotation({0, 0, 100}, 0.0f));
    Step(0.25f);
    auto* pFixed = new CAbstract3DObject();
    pStill->AttachChildToLocator(pFixed, "muzzle");
    EXPECT_EQ(pStill->GetChildLocators()[0], -1);
    EXPECT_EQ(pFixed->GetLocalMatrix().Translation(), float3(2, 0, 0));
    Step(0.25f);
    EXPECT_EQ(pFixed->GetWorldMatrixRelative().Translation(), float3(2, 0, 100));

    // More: the child rides on the node and follows it.
    CGameObject* pGun = Place(true);
    auto* pRider = new CAbstract3DObject();
    pGun->AttachChildToLocator(pRider, "MUZZLE");
    EXPECT_EQ(pGun->GetChildLocators()[0], pGun->GetMesh()->FindNode("muzzle"));
    // The rider's local matrix stays the identity; the node's place enters its world matrix
    // instead, which gives 10 * 0.5 = 5 below.
    EXPECT_EQ(pRider->GetLocalMatrix(), float4x3::Identity());
    pGun->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, "fire", -1});
    Step(0.5f);
    EXPECT_FLOAT_EQ(pRider->GetWorldMatrixRelative().Translation().x, 5.0f);

    // Index -1 is logged; a mesh that cannot move gets a plain child.
    auto* pPlain = new CAbstract3DObject();
    pStill->AttachChildToLocatorId(pPlain, -1);
    EXPECT_TRUE(m_logCapture.Contains("dwLocatorID != -1"));
    EXPECT_EQ(pStill->GetChildLocators()[1], -1);
    EXPECT_EQ(pPlain->GetParent(), pStill);
    // 1000 is far past the 7 nodes. No result is checked for this child; the frame at the end of
    // the test has to get through with it attached.
    auto* pBeyond = new CAbstract3DObject();
    pStill->AttachChildToLocatorId(pBeyond, 1000);
    auto* pUnknown = new CAbstract3DObject();
    pGun->AttachChildToLocator(pUnknown, "nowhere");
    EXPECT_EQ(pGun->GetChildLocators()[1], -1);
    Step(0.25f);
}

// The locator array has one entry per child, in child order. Removing or moving a child has to
// change both lists, or the entries behind it would belong to the wrong children.
TEST_F(GameObjectTest, LocatorsStayParallelToTheChildrenThroughMovesAndReleases)
{
    CGameObject* pGun = Place(true);
    auto* pA = new Probe(m_log, "a");
    auto* pB = new Probe(m_log, "b");
    auto* pC = new Probe(m_log, "c");
    pGun->AttachChildToLocator(pA, "arm");
    pGun->AttachChild(pB);
    pGun->AttachChildToLocator(pC, "muzzle");
    const int nArm = pGun->GetMesh()->FindNode("arm");
    const int nMuzzle = pGun->GetMesh()->FindNode("muzzle");
    EXPECT_EQ(pGun->GetChildLocators().GetSize(), 3u);
    // A child that is no longer alive is taken out during the update, so the child list shrinks
    // while it is being walked. c must still get its turn.
    pB->m_bAlive = false;
    m_log.clear();
    Step(0.25f);
    EXPECT_EQ(m_log, (std::vector<std::string>{"update a", "update b", "detached b from ", "end b", "update c"}));
    ASSERT_EQ(pGun->GetChildLocators().GetSize(), 2u);
    EXPECT_EQ(pGun->GetChildLocators()[0], nArm);
    EXPECT_EQ(pGun->GetChildLocators()[1], nMuzzle);
    m_root->AttachChild(pA);  // moves away: its entry goes with it
    ASSERT_EQ(pGun->GetChildLocators().GetSize(), 1u);
    EXPECT_EQ(pGun->GetChildLocators()[0], nMuzzle);
    // The parent stays the same, so the old entry is replaced and not joined by a second one. The
    // muzzle's index must not linger.
    pGun->AttachChild(pC);  // again, now as a plain child
    ASSERT_EQ(pGun->GetChildLocators().GetSize(), 1u);
    EXPECT_EQ(pGun->GetChildLocators()[0], -1);
}

TEST_F(GameObjectTest, NodeMatricesComeFromThePoseOrTheBindPoseOnDemand)
{
    CGameObject* pGun = Place(true);
    pGun->SetLocalMatrix(MakeYRotation({0, 0, 50}, 0.0f));
    pGun->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, "fire", -1});
    Step(0.5f);
    const int nMuzzle = pGun->GetMesh()->FindNode("muzzle");
    EXPECT_EQ(pGun->GetNodeMatrix(nMuzzle).Translation(), float3(5, 0, 50));
    // -1 means no node and gives the object's own matrix.
    EXPECT_EQ(pGun->GetNodeMatrix(-1).Translation(), float3(0, 0, 50));
    // The pose asked for does not change the current one.
    EXPECT_EQ(pGun->GetNodeMatrixAtPose(nMuzzle, 1.0f, "fire", -1).Translation(), float3(10, 0, 50));
    EXPECT_EQ(pGun->GetLocatorMatrixAtPose("muzzle", 0.0f, "fire", -1).Translation(), float3(0, 0, 50));
    EXPECT_EQ(pGun->GetLocatorMatrix("muzzle").Translation(), float3(5, 0, 50));
    EXPECT_FLOAT_EQ(NodeX(*pGun, "muzzle"), 5.0f);
    // Shifted: the world origin's x and z are added, y is not.
    m_root->SetViewerPosition({1000, 7, -1000});
    // fire moves on to 0.75 s in this frame, so the expectation below is built from the current
    // locator matrix and not from the 5 used above.
    Step(0.25f);
    const float4x3 mShifted = pGun->GetLocatorMatrixShifted("muzzle");
    EXPECT_EQ(mShifted.Translation(), pGun->GetLocatorMatrix("muzzle").Translation() + float3(1000, 0, -1000));

    // Without "Default" nothing is posed until asked for: the bind pose is
    // empty, so nodes read the identity.
    CGameObject* pBare = Place(true, false);
    EXPECT_TRUE(pBare->GetNodeLocals().IsEmpty());
    const int nTip = pBare->GetMesh()->FindNode("tip");
    EXPECT_EQ(pBare->GetNodeMatrix(nTip), pBare->GetWorldMatrixRelative());
    // Asking for one node makes the node objects up to its index and no further.
    EXPECT_EQ(pBare->GetNodeObjects().GetSize(), uint32_t(nTip) + 1);
    EXPECT_EQ(pBare->GetNodeMatrix(5000), pBare->GetWorldMatrixRelative());
    EXPECT_EQ(pBare->GetNodeMatrixShifted(5000).Translation().y, pBare->GetWorldMatrixRelative().Translation().y);
}

TEST_F(GameObjectTest, MeshUseBonesAndBoundsFollowTheMesh)
{
    XMesh mesh = MakeGameObjectTestMesh(true);
    CSceneObject* pMesh = CSceneObject::Create(mesh, nullptr, false);
    auto* pObject = new CGameObject(pMesh);
    m_root->AttachChild(pObject);
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), 1);
    // Depth first, the children last to first.
    const CSceneObject& scene = *pMesh;
    EXPECT_EQ(pObject->GetBjNodes().GetSize(), 3u);
    EXPECT_EQ(pObject->GetBjNodes()[0], scene.FindNode("bj_spine"));
    EXPECT_EQ(pObject->GetBjNodes()[1], scene.FindNode("bj_tail"));
    EXPECT_EQ(pObject->GetBjNodes()[2], scene.FindNode("bj_neck"));
    EXPECT_EQ(pObject->GetNodeLocals().GetSize(), pObject->GetMesh()->GetNodeCount());

    pObject->SetLocalMatrix(MakeYRotation({10, 0, 0}, 0.0f));
    AABB box;
    pObject->GetLocalBounds(box);
    EXPECT_EQ(box, AABB({9, -1, -1}, {11, 2, 3}));
    auto* pChild = new CGameObject(CSceneObject::Create(mesh, nullptr, false));
    pChild->SetLocalMatrix(MakeYRotation({0, 0, 10}, 0.0f));
    pObject->AttachChild(pChild);
    // GetBounds takes in the children. The child's z range of -1 to 3 lies at 9 to 13 in this
    // object, so the upper z grows from 3 to 13 while x and y stay.
    pObject->GetBounds(box);
    EXPECT_EQ(box, AABB({9, -1, -1}, {11, 2, 13}));

    pObject->SetMesh(nullptr);
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), 0);
    EXPECT_EQ(pObject->GetMeshBox(), AABB::Empty());
    EXPECT_TRUE(pObject->GetNodeLocals().IsEmpty());
    // Without a mesh there is no animation to find, so no track starts. The frame below has to run
    // with the child still attached.
    pObject->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, "fire", -1});
    EXPECT_EQ(pObject->GetPlayingAnimations().GetSize(), 0u);
    Step(0.25f);
}

TEST_F(GameObjectTest, PosesWithoutTracksAndBlendsOverTheStoredPose)
{
    CGameObject* pGun = Place(true);
    pGun->SetAnimationPosition(0.5f, "fire", -1);
    EXPECT_FLOAT_EQ(NodeX(*pGun, "muzzle"), 5.0f);
    pGun->StoreNodePose();
    // The first number is the time and the second the weight: fire at 1 s gives 10, and half of
    // that over half of the stored 5 gives 7.5.
    pGun->BlendAnimationPose(1.0f, 0.5f, "fire", -1);
    EXPECT_FLOAT_EQ(NodeX(*pGun, "muzzle"), 7.5f);
    pGun->SetAnimationPosition(0.5f, nullptr, 99);  // beyond the animations: nothing
    EXPECT_FLOAT_EQ(NodeX(*pGun, "muzzle"), 7.5f);
}

// The dialogs answer an entry's name, without its number.
StringA ChoiceName(const StringA& entry)
{
    // Cuts at the first colon. Without one, find gives npos and substr returns the whole text.
    const std::string text = entry.c_str();
    return StringA(text.substr(0, text.find(':')).c_str());
}

// Answers the dialogs with set choices and records the menu.
class ChoosingEditor final : public IEdaxEditor {
public:
    void TransferField(EdaxArchive&, const EdaxField&) override {}
    void* InsertRecordItem(EdaxStruct&, void*, void*, uintptr_t, int) override { return &item; }
    void AppendMenuEntry(void*, const char* pszText, uint32_t dwCommand) override
    {
        menu.push_back(std::string(pszText) + ":" + std::to_string(dwCommand));
    }
    void* GetSelectedItem(void*) override { return &item; }
    bool ChooseFromListAndFile(const char*, const std::vector<StringA>& choices, const char*, const char*,
                               StringA& sChoice, StringA& sPath) override
    {
        offered = choices;
        sChoice = choice;
        sPath = path;
        return true;
    }
    bool ChooseFromTwoLists(const char*, const char*, const std::vector<StringA>& choicesA, const char*,
                            const std::vector<StringA>& choicesB, StringA& sChoiceA, StringA& sChoiceB) override
    {
        offered = choicesB;
        // Answers with the second entry of the first list, so that list needs at least two.
        sChoiceA = ChoiceName(choicesA[1]);
        sChoiceB = choice;
        return true;
    }

    int item = 0;
    StringA choice;
    StringA path;
    std::vector<StringA> offered;
    std::vector<std::string> menu;
};

TEST_F(GameObjectTest, EditorMenuPlaysAnimationsAndOffersTheLocators)
{
    ChoosingEditor editor;
    EdaxEditor::Register(&editor);
    CGameObject* pGun = Place(true);
    pGun->BuildContextMenu(CAbstract3DObject::kOwnItem, nullptr);
    const std::vector<std::string> own{"Attach game object...:64512", "Attach particle emitter...:64514",
                                       "Set camera...:64515", "Play animation...:64516", "Release:64513"};
    ASSERT_GE(editor.menu.size(), own.size());
    // The object's own entries come last, behind those of the base class. The size asserted above
    // keeps end() - 5 inside the list.
    EXPECT_EQ(std::vector<std::string>(editor.menu.end() - 5, editor.menu.end()), own);
    for (size_t i = 0; i + 5 < editor.menu.size(); ++i)
        EXPECT_EQ(editor.menu[i].find("..."), std::string::npos) << "nothing of the base menu: " << editor.menu[i];
    editor.menu.clear();
    pGun->BuildContextMenu(0x1234, nullptr);
    for (const std::string& entry : editor.menu)
        EXPECT_EQ(entry.find("..."), std::string::npos) << entry;

    editor.choice = "spin";
    pGun->OnContextCommand(CAbstract3DObject::kOwnItem, CGameObject::kCmdPlayAnimation, nullptr);
    ASSERT_EQ(pGun->GetPlayingAnimations().GetSize(), 1u);
    // "Default" is 0 and fire is 1, which makes spin 2.
    EXPECT_EQ(pGun->GetPlayingAnimations().GetHead()->value.nAnimation, 2);
    EXPECT_EQ(pGun->GetPlayingAnimations().GetHead()->value.nLoop, 1);
    pGun->OnContextCommand(CAbstract3DObject::kOwnItem, CGameObject::kCmdSetCamera, nullptr);

    // A file that gives no mesh attaches nothing; the locators were offered.
    editor.choice = "muzzle";
    editor.path = "missing.vq";
    pGun->OnContextCommand(CAbstract3DObject::kOwnItem, CGameObject::kCmdAttachGameObject, nullptr);
    EXPECT_EQ(pGun->GetChildCount(), 0u);
    // $Main comes first, then the 7 nodes depth first with parents before children, which puts the
    // muzzle at index 7. The hierarchy's root node is not offered.
    ASSERT_EQ(editor.offered.size(), 8u);
    EXPECT_EQ(editor.offered[0], "$Main");
    EXPECT_EQ(editor.offered[7], "muzzle");
    // Has to happen before the local editor goes out of scope, or the registration would point at
    // a dead object.
    EdaxEditor::Register(nullptr);
}

// Writes the fields as XML and reads them into a fresh object. The fractions 0.5 and 0.25 are
// exact in binary, so they come through the text without rounding.
TEST(ScaledAniTest, FieldsRoundTripThroughXml)
{
    SCALED_ANI ani;
    ani.ani = "recoil";
    ani.loop = 1;
    ani.duration = 0.5f;
    ani.offset = 0.25f;
    const StringA sText = ani.SaveToString();
    EXPECT_NE(sText.Find(StringA("<ani>recoil</ani>")), -1) << sText.c_str();
    SCALED_ANI back;
    back.LoadFromString(sText.c_str());
    EXPECT_EQ(back.ani, "recoil");
    EXPECT_EQ(back.loop, 1);
    EXPECT_FLOAT_EQ(back.duration, 0.5f);
    EXPECT_FLOAT_EQ(back.offset, 0.25f);
}

} // namespace
} // namespace worldtest

namespace worldtest {
namespace {

class GeneratedSampleTest : public GameObjectTest {
protected:
    CGameObject* PlaceFile(const char* pszRelative)
    {
        // The environment variable has to be set, since a std::string cannot be made from a null
        // pointer.
        const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/" + pszRelative;
        CSceneObject* pMesh = GetSceneObject(sPath.c_str());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one. The object is therefore made even for a null mesh, and GetMesh can be null
        // for the caller.
        EXPECT_NE(pMesh, nullptr) << sPath;
        auto* pObject = new CGameObject(pMesh);
        m_root->AttachChild(pObject);
        return pObject;
    }
};

TEST_F(GeneratedSampleTest, TheTubeFiresItsTorpedoLocatorOnce)
{
    CGameObject* pTube = PlaceFile("WEAPONS/TorpedoTube/tube.vq");
    ASSERT_NE(pTube->GetMesh(), nullptr);
    EXPECT_EQ(pTube->GetLocatorMatrix("torpedo").Translation(), float3(0, 0, 0));
    pTube->PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, 0, 0, "fire", -1});
    Step(0.25f);
    EXPECT_NEAR(pTube->GetLocatorMatrix("torpedo").Translation().z, 1.5f, 1e-4f);
    // 1.25 s in all, past the end of fire: the locator is left at its end place and the track is
    // gone.
    Step(1.0f);
    EXPECT_NEAR(pTube->GetLocatorMatrix("torpedo").Translation().z, 8.0f, 1e-4f);
    EXPECT_EQ(pTube->GetPlayingAnimations().GetSize(), 0u);
}

TEST_F(GeneratedSampleTest, TheTurretElevatesByCursorAndLeansOverIdle)
{
    CGameObject* pTurret = PlaceFile("WEAPONS/Turret/turret.vq");
    const CSceneObject& mesh = *pTurret->GetMesh();
    const int nElevation = mesh.FindAnimation("elevation");
    ASSERT_GE(nElevation, 0);
    EXPECT_EQ(mesh.m_aAnimations[uint32_t(nElevation)].nKind, SceneObjectAnimation::kParametric);
    EXPECT_EQ(mesh.m_aAnimations[uint32_t(nElevation)].aTracks.GetSize(), 3u);
    const int nLean = mesh.FindAnimation("lean");
    ASSERT_GE(nLean, 0);
    EXPECT_EQ(mesh.m_aAnimations[uint32_t(nLean)].nKind, SceneObjectAnimation::kAdditive);
    EXPECT_EQ(mesh.m_aAnimations[uint32_t(nLean)].nBaseIndex, mesh.FindAnimation("idle"));

    const float3 vcRest = pTurret->GetLocatorMatrix("muzzle").Translation();
    EXPECT_NEAR(vcRest.z, 3.0f, 1e-4f);
    pTurret->SampleAtCursor(0.5f, 0.5f, "elevation", -1);
    Step(0.25f);
    // 45 degrees up: the muzzle keeps its distance from the gun's pivot.
    const float3 vcRaised = pTurret->GetLocatorMatrix("muzzle").Translation();
    // A muzzle 3 units from the pivot and turned by 45 degrees is 3 * 0.7071 = 2.121 along z and
    // as far above or below the pivot at y = 1.2. fabs leaves the sign open.
    EXPECT_NEAR(std::fabs(vcRaised.y - 1.2f), 3.0f * 0.70710678f, 1e-3f);
    EXPECT_NEAR(vcRaised.z, 3.0f * 0.70710678f, 1e-3f);
    // Cursor 1.0 doubles the angle to 90 degrees, so nothing of the 3 units is left along z.
    pTurret->PlayAnimationAt(1.0f, -1.0f, 0.0f, "elevation", -1);
    Step(0.25f);
    EXPECT_NEAR(pTurret->GetLocatorMatrix("muzzle").Translation().z, 0.0f, 1e-3f);
}

TEST_F(GeneratedSampleTest, TheFlagCarriesABlendShapeAnimationAndStream)
{
    CGameObject* pFlag = PlaceFile("ENVIRONMENT/Flag/flag.vq");
    const CSceneObject& mesh = *pFlag->GetMesh();
    const int nWave = mesh.FindAnimation("wave");
    ASSERT_GE(nWave, 0);
    const SceneObjectAnimation& wave = mesh.m_aAnimations[uint32_t(nWave)];
    EXPECT_EQ(wave.nKind, SceneObjectAnimation::kBlendShape);
    // The sizes are asserted first, because the lines below index key 1 and its first weight.
    ASSERT_EQ(wave.aBlendShapeKeys.GetSize(), 3u);
    ASSERT_EQ(wave.aBlendShapeKeys[1].aWeights.GetSize(), 1u);
    EXPECT_EQ(mesh.m_aSubsets[uint32_t(wave.aBlendShapeKeys[1].aWeights[0].nSubset)].m_sName, "cloth");
}

} // namespace
} // namespace worldtest
