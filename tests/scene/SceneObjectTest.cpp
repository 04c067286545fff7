/*
 * Tests scene objects without a graphics device: sharing through the registry, node numbering,
 * level selection, bind poses and the refusal of bad subsets. Meshes are made in memory and either
 * passed to CSceneObject::Create or written into a temporary game data folder, from which
 * GetSceneObject loads them by path. Level kinds and the registry are process-wide, so the fixture
 * resets both around each test. Selecting a level needs its kind to be registered before the
 * object is created, which SetUp does.
 */
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace scenetest {
namespace {

// Scene objects built without a graphics API: the node tree, levels and
// tables, and the registry. Level kinds are those the client registers.
class SceneObjectFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        // Registering a kind that is already known has no effect, so kinds left over from
        // elsewhere are cleared first; otherwise their masks would win over these.
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        // The two masks share no bits, so a query with 0x0F can never pick a REFLECT step and one
        // with 0xF0 can never pick a MAIN step.
        RegisterLevelKind("REFLECT", 0xF0);
    }
    void TearDown() override
    {
        ClearSceneObjectRegistry();
        ClearLevelKinds();
    }

    // Writes a mesh into the game data and returns its path there.
    StringA WriteMesh(const std::string& sRelative, XMesh& mesh)
    {
        // The folders have to exist before the mesh is saved, since the relative path may name
        // several levels of them.
        std::filesystem::create_directories((m_folder.GameData() / sRelative).parent_path());
        EXPECT_TRUE(mesh.SaveToFile(m_folder.DataPath(sRelative)));
        return m_folder.DataPath(sRelative);
    }

    static XLevel& AddLevel(XMesh& mesh, const char* pszName)
    {
        XLevel& level = *mesh.m_aLevels.AddNew();
        level.m_sName = pszName;
        return level;
    }
    // The threshold is stored in m_fDistance, but SelectLevel compares it with the size it is
    // given: a step applies from that size upwards. The kind goes into m_sTarget and is looked up
    // among the registered kinds.
    static void AddLod(XLevel& level, const char* pszGroup, const char* pszKind, float fThreshold)
    {
        XLodInfo& lod = *level.m_aLods.AddNew();
        lod.m_sName = pszGroup;
        lod.m_sTarget = pszKind;
        lod.m_fDistance = fThreshold;
    }
};

TEST_F(SceneObjectFixture, RegistrySharesOneObjectPerPathWhateverItsSpelling)
{
    XMesh mesh = MakeFullMesh();
    WriteMesh("NAVALS/Boat/hull.vq", mesh);
    CSceneObject* pFirst = GetSceneObject("NAVALS/Boat/hull.vq");
    ASSERT_NE(pFirst, nullptr);
    // Outer blanks, the line break, the slash direction and case are all evened out before the
    // lookup, so this finds the first entry and adds a second use.
    EXPECT_EQ(GetSceneObject(" navals\\BOAT\\Hull.VQ\n"), pFirst);
    EXPECT_EQ(GetSceneObjectUseCount(pFirst), 2);
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 1u);

    // Given back, it stays until the purge and answers again meanwhile.
    UnrefSceneObject(pFirst);
    UnrefSceneObject(pFirst);
    EXPECT_EQ(GetSceneObjectUseCount(pFirst), 0);
    // Asking again at a count of 0 returns the same object and raises the count to 1, which then
    // protects it from the purge below.
    EXPECT_EQ(GetSceneObject("NAVALS/Boat/hull.vq"), pFirst);
    EXPECT_EQ(GetSceneObjectUseCount(pFirst), 1);
    PurgeUnusedSceneObjects();
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 1u);
    UnrefSceneObject(pFirst);
    PurgeUnusedSceneObjects();
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 0u);

    // An object one owner built for itself goes at once.
    CSceneObject* pOwn = CSceneObject::Create(mesh, nullptr, false);
    CSceneObject* pShared = GetSceneObject("NAVALS/Boat/hull.vq");
    // Releasing the private object must leave the shared one alone, although both were made from
    // the same mesh.
    ReleaseSceneObject(pOwn);
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 1u);
    EXPECT_EQ(GetSceneObjectUseCount(pShared), 1);
}

// A process-wide holder made before the registry's first use (the
// ammunition types are one) gives its object back from its destructor after
// main has returned, when the statics made after it are gone: the registry
// must still be there for it.
TEST_F(SceneObjectFixture, HoldersGivingObjectsBackAtExitStillFindTheRegistry)
{
    // In this style the child process starts the test program afresh, so registry use by earlier
    // tests in this process cannot spoil the order in which the statics are made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells what happened: 0 when the object was found and given back, 2 when it
    // could not be loaded, 3 when the registry no longer knew it.
    EXPECT_EXIT(
        {
            struct ExitHolder {
                CSceneObject* pObject = nullptr;
                ~ExitHolder()
                {
                    // A registry already gone knows the object no more.
                    const bool bFound = GetSceneObjectUseCount(pObject) == 1;
                    UnrefSceneObject(pObject);
                    // The exit code is already settled when this destructor runs, so reporting a
                    // failure takes _Exit, which ends the process at once with its own code.
                    if (!bFound)
                        std::_Exit(3);
                }
            };
            static ExitHolder s_holder;
            XMesh mesh = MakeFullMesh();
            WriteMesh("WEAPONS/shell.vq", mesh);
            s_holder.pObject = GetSceneObject("WEAPONS/shell.vq");
            std::exit(s_holder.pObject ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SceneObjectFixture, NamesThatAreNoMeshFilesGiveNullUnread)
{
    XMesh mesh;
    // These files do exist, so a null result for them comes from the extension and not from a
    // missing file.
    WriteMesh("model.pvq", mesh);
    WriteMesh("model.xml", mesh);
    for (const char* pszName : {"model.pvq", "model.xml", "", "   ", "missing.pvq"})
        EXPECT_EQ(GetSceneObject(pszName), nullptr) << pszName;
    EXPECT_EQ(GetSceneObject(nullptr), nullptr);
    // A name of 303 characters with the right extension is still refused without an attempt to
    // read it.
    EXPECT_EQ(GetSceneObject(std::string(300, 'a').append(".vq").c_str()), nullptr);
    EXPECT_TRUE(m_log.Lines().empty());  // nothing was read
    // With a proper extension the file is looked for, and its absence is logged; this has to
    // follow the check for an empty log.
    EXPECT_EQ(GetSceneObject("missing.vq"), nullptr);
    EXPECT_TRUE(m_log.Contains("is not found!"));
}

TEST_F(SceneObjectFixture, NodesAreNumberedInPreOrderAndFoundWithoutCase)
{
    XMesh mesh = MakeFullMesh();  // root: hull (torpedo_tube), camera
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    EXPECT_EQ(pObject->GetNodeCount(), 3u);
    // The root is not part of the numbering, so the first node below it is 0 and looking up "root"
    // gives -1 like an unknown name.
    EXPECT_EQ(pObject->m_Root.m_nIndex, -1);
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"hull", 0}, Case{"TORPEDO_TUBE", 1}, Case{"Camera", 2}, Case{"", -1}, Case{"root", -1},
                          Case{"mast", -1}})
        EXPECT_EQ(pObject->FindNode(c.name), c.index) << c.name;
    EXPECT_EQ(pObject->GetNodeName(1), "torpedo_tube");
    // Numbers outside 0 to 2 give an empty name rather than an error, and that includes the -1 of
    // a failed lookup.
    EXPECT_EQ(pObject->GetNodeName(7), "");
    EXPECT_EQ(pObject->GetNodeName(-1), "");
    // The root appears as $Main with -1, followed by the nodes in the order of their numbers.
    EXPECT_EQ(pObject->BuildNodeMapCode(), "$Main:-1;hull:0;torpedo_tube:1;camera:2;");
}

TEST_F(SceneObjectFixture, WorldTransformsSkipNodesOutsideTheArrays)
{
    XMesh mesh = MakeFullMesh();
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ARRAY<float4x3> locals;
    locals.SetSize(3);
    // The local offsets along x are 1 for the hull, 2 for the tube and 3 for the camera.
    for (uint32_t i = 0; i < 3; ++i)
        locals[i] = float4x3({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {float(i + 1), 0, 0});
    ARRAY<float4x3> worlds;
    worlds.SetSize(2);  // node 2 (camera) has no slot
    worlds[0] = worlds[1] = float4x3();
    pObject->ComputeWorldTransforms(locals, worlds);
    EXPECT_EQ(worlds[0].Translation(), float3(1, 0, 0));
    // The tube's own 2 is added to the hull's 1. The camera hangs directly under the root and
    // would stay at 3.
    EXPECT_EQ(worlds[1].Translation(), float3(3, 0, 0));  // the tube under the hull
    // In place: locals and worlds one array.
    pObject->ComputeWorldTransforms(locals, locals);
    EXPECT_EQ(locals[1].Translation(), float3(3, 0, 0));
    EXPECT_EQ(locals[2].Translation(), float3(3, 0, 0));
}

TEST_F(SceneObjectFixture, LevelsByNameAndTheirDetailTable)
{
    XMesh mesh;
    AddLevel(mesh, "Coll_hull");
    AddLevel(mesh, "trees_palms");
    AddLevel(mesh, "MAIN");                                  // no LOD records: GENERAL, MAIN, 2.0
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    // With false as the last argument the Coll_ and trees_ levels are left out, and MAIN moves up
    // to index 0.
    ASSERT_EQ(pObject->m_aLevels.GetSize(), 1u);
    EXPECT_EQ(pObject->FindLevel("MAIN"), 0);
    // The lookup itself respects case, but level names are stored in upper case, as COLL_HULL
    // below shows, so callers must pass upper case.
    EXPECT_EQ(pObject->FindLevel("main"), -1);
    // The threshold is inclusive: 2.0 still selects the level and 1.9 does not. In the third query
    // the size is enough but the mask has no bit of MAIN.
    EXPECT_EQ(pObject->SelectLevel(2.0f, 0x0F), 0);
    EXPECT_EQ(pObject->SelectLevel(1.9f, 0x0F), -1);
    EXPECT_EQ(pObject->SelectLevel(5.0f, 0xF0), -1);
    EXPECT_EQ(pObject->m_iMainDetailLevel, 0);

    CSceneObject* pAll = CSceneObject::Create(mesh, nullptr, true);
    ASSERT_EQ(pAll->m_aLevels.GetSize(), 3u);
    EXPECT_EQ(pAll->FindLevel("COLL_HULL"), 0);
    EXPECT_EQ(pAll->FindLevel("TREES_PALMS"), 1);

    // No LOD records and no MAIN: the "Default" group draws level 0 from size 0.
    XMesh plain;
    AddLevel(plain, "hull");
    CSceneObject* pPlain = CSceneObject::Create(plain, nullptr, false);
    EXPECT_EQ(pPlain->m_aLodGroups[0].sName, "Default");
    EXPECT_EQ(pPlain->SelectLevel(0.0f, 0x01), 0);
    // The fallback step answers to 0x01 but not to 0x10, so it does not serve reflection queries.
    EXPECT_EQ(pPlain->SelectLevel(0.0f, 0x10), -1);
}

TEST_F(SceneObjectFixture, DetailStepsOrderByThresholdKeepingFileOrderForEqualOnes)
{
    XMesh mesh;
    // Group and kind are spelt in mixed case on purpose; one group must come out of them. Levels
    // are numbered in the order added, LOW being 0 and UNKNOWN 4.
    AddLod(AddLevel(mesh, "LOW"), "Default", "main", 1.0f);
    AddLod(AddLevel(mesh, "HIGH"), "default", "MAIN", 10.0f);
    AddLod(AddLevel(mesh, "HIGH2"), "Default", "MAIN", 10.0f);
    AddLod(AddLevel(mesh, "MIRROR"), "Default", "REFLECT", 0.0f);
    AddLod(AddLevel(mesh, "UNKNOWN"), "Default", "SHADOW", 0.0f);
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->m_aLodGroups.GetSize(), 1u);
    // The buckets are those of MAIN and REFLECT. SHADOW is not a registered kind, so its step gets
    // none.
    ASSERT_EQ(pObject->m_aLodGroups[0].aBuckets.GetSize(), 2u);
    struct Case {
        float size;
        uint32_t mask;
        int level;
    };
    // At 10 and above, HIGH (1) wins over HIGH2 (2), which has the same threshold but comes later.
    // At 5 LOW is left, and 0.5 is below its threshold of 1. At size 0 MAIN has no step, so even
    // the mask 0xFF ends at MIRROR (3).
    for (const Case& c : {Case{11.0f, 0x0F, 1}, Case{10.0f, 0x01, 1}, Case{5.0f, 0x0F, 0}, Case{0.5f, 0x0F, -1},
                          Case{0.0f, 0xF0, 3}, Case{0.0f, 0xFF, 3}})
        EXPECT_EQ(pObject->SelectLevel(c.size, c.mask), c.level) << c.size << " " << c.mask;
    EXPECT_EQ(pObject->m_iMainDetailLevel, 1);
}

TEST_F(SceneObjectFixture, LevelKindsIgnoreRepeatsWithoutCase)
{
    RegisterLevelKind("main", 0x01);
    // The first registration stands, so the mask stays 0x0F. An unknown kind gives all bits set,
    // which callers can tell from the registered masks.
    EXPECT_EQ(FindLevelKindMask("Main"), 0x0Fu);
    EXPECT_EQ(FindLevelKindMask("SHADOW"), 0xFFFFFFFFu);
}

TEST_F(SceneObjectFixture, BindPoseFromTheDefaultAnimationPlacesBoneOffsets)
{
    XMesh mesh = MakeFullMesh();  // "Default" moves the hull to y = 0 at its first key
    XAnimation& anim = mesh.m_aAnimations[0];
    // Element [3][1] is the y translation, so this raises the hull's bind pose to y = 5.
    anim.m_aKeys[0].m_aTransforms[0].m_mxTransform.m[3][1] = 5.0f;
    XSubset& subset = mesh.m_aLevels[0].m_aSubsets[0];
    subset.m_sNodeName = "camera";
    subset.m_aBoneNames.Add(StringA("hull"));
    subset.m_aBoneNames.Add(StringA("nowhere"));
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    const SceneObjectSubset& built = pObject->m_aSubsets[0];
    EXPECT_EQ(built.m_nNode, 2);
    ASSERT_EQ(built.m_aBoneNodes.GetSize(), 2u);
    EXPECT_EQ(built.m_aBoneNodes[0], 0u);
    // An unknown bone keeps its slot with -1, so the bones after it would not shift to other
    // numbers.
    EXPECT_EQ(built.m_aBoneNodes[1], uint32_t(-1));
    // The hull's bind matrix sits 5 above the camera node (at the identity).
    EXPECT_EQ(built.m_aBoneOffsets[0].Translation(), float3(0, -5, 0));

    // A singular subset node gives zero offsets, not a failure.
    anim.m_aKeys[0].m_aTransforms[0].m_mxTransform = float4x4();
    // The subset now hangs on the hull itself, whose matrix has no inverse.
    subset.m_sNodeName = "hull";
    CSceneObject* pSingular = CSceneObject::Create(mesh, nullptr, false);
    EXPECT_EQ(pSingular->m_aSubsets[0].m_aBoneOffsets[0], float4x3());
}

TEST_F(SceneObjectFixture, SubsetsTheFileDescribesWronglyAreRefusedWithALine)
{
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*spoil)(XSubset&);
        const char* message;
    };
    // Each entry breaks one thing in a sound subset of 4 vertices and 6 indices. Valid indices are
    // 0 to 3, for instance, so 4 is the smallest wrong one.
    const Case cases[] = {
        {"index", [](XSubset& s) { s.m_aIndices[1] = 4; }, "index 4 is past its 4 vertices"},
        {"short", [](XSubset& s) { s.m_aStreams[0].m_aData.SetSize(100); }, "is shorter than 4 vertices"},
        {"stride", [](XSubset& s) { s.m_aStreams[0].m_aDeclaration[2].Offset = 30; }, "lies past its stride"},
        {"none", [](XSubset& s) { s.m_aStreams.SetSize(0); }, "has no vertex stream"},
        {"position", [](XSubset& s) { s.m_aStreams[0].m_aDeclaration[0].Usage = 9; }, "has no positions"},
    };
    for (const Case& c : cases) {
        XMesh mesh;
        XLevel& level = AddLevel(mesh, "MAIN");
        // The intact neighbour shows that a refusal takes out the spoilt subset alone and that the
        // object is still built.
        level.m_aSubsets.Add(MakeSubset("good", 4, 6));
        c.spoil(*level.m_aSubsets.Add(MakeSubset(c.what, 4, 6)));
        CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
        EXPECT_EQ(pObject->m_aSubsets.GetSize(), 1u) << c.what;
        EXPECT_EQ(pObject->m_aLevels[0].m_aSubsets.GetSize(), 1u) << c.what;
        // The log is kept across the cases, which works because the five messages differ from one
        // another.
        EXPECT_TRUE(m_log.Contains(c.message)) << c.what;
    }
}

} // namespace
} // namespace scenetest
