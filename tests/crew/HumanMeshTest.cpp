// The human mesh on the shared body: its face's blend-shape slots, its part
// slots, its corpse and body parts, and what it draws and lights.
#include "HumanMeshFixture.h"
#include "platform/os/Random.h"

#include "view/CPointLight.h"
#include "world/ShadowPassRecord.h"

#include <cstdlib>

namespace crewtest {
namespace {

// Compares what CHumanMesh builds and queues with the shared body data, looking subsets and levels
// up by name instead of fixing their numbers. FaceSlot and FaceWeights read the mesh under test
// while Shape reads the shared source, so equal buffer pointers mean that a slot shows that shape.
// Drawing checks update the mesh, aim the camera, reset its render list, call AddToRenderCycle and
// compare the queued subset indices; no pixels are read. Two tests edit the shared object itself,
// which the fixture drops with the registry in TearDown.
class HumanMeshTest : public HumanMeshFixture {
protected:
    // The face's one state, its stream slots and its weights.
    const HumanBlendShapeState& Face() const { return m_pMesh->GetBlendShapeStates()[0]; }
    const GameObjectSubset& FaceSubset() const { return m_pMesh->GetRenderSubsets()[uint32_t(Face().nSubset)]; }
    const ARRAY<float>& FaceWeights() const { return FaceSubset().m_aChannels[0].m_Values; }
    // The shape buffer the slot j of the face shows.
    const API3DVertexBuffer* FaceSlot(uint32_t j) const
    {
        // The shape slots follow the streams the source subset already has: with 3 source streams,
        // slot 2 is stream 5.
        const SceneObjectSubset& source = m_pMesh->GetMesh()->m_aSubsets[uint32_t(Face().nSubset)];
        return FaceSubset().m_aStreams[source.m_aStreams.GetSize() + j].pBuffer.Get();
    }
    const API3DVertexBuffer* Shape(uint32_t n) const
    {
        // Reads the source material, so n must be below its count of shapes; while a test has
        // emptied that list this must not be called.
        return m_pMesh->GetMesh()->m_aSubsets[uint32_t(Face().nSubset)].m_aBlendShapeStreams[n].pBuffer.Get();
    }
    int FaceKeys() const { return m_pMesh->GetMesh()->FindAnimation("face_shapes"); }
};

TEST_F(HumanMeshTest, TheFaceGetsItsOwnShapeSlotsAndWeights)
{
    const ARRAY<HumanBlendShapeState>& states = m_pMesh->GetBlendShapeStates();
    ASSERT_EQ(states.GetSize(), 1u) << "only the face's effect mixes shapes";
    EXPECT_EQ(states[0].nSubset, Subset("face"));
    EXPECT_EQ(states[0].nSlots, 4);
    const SceneObjectSubset& source = m_pMesh->GetMesh()->m_aSubsets[uint32_t(states[0].nSubset)];
    EXPECT_EQ(source.m_aBlendShapeStreams.GetSize(), 5u);
    // Four slots serve five shapes, so a slot cannot stand for a fixed shape: SetBlendShapes has
    // to choose the buffer for each slot.
    ASSERT_EQ(FaceSubset().m_aStreams.GetSize(), source.m_aStreams.GetSize() + 4);
    for (uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(FaceSubset().m_aStreams[source.m_aStreams.GetSize() + j].nStream, int(source.m_aStreams.GetSize() + j));
    ASSERT_EQ(FaceSubset().m_aChannels.GetSize(), 1u);
    EXPECT_EQ(FaceSubset().m_aChannels[0].m_sName, "BS_PARAM");
    EXPECT_EQ(FaceWeights().GetSize(), 4u);
    // A subset without shape mixing gets no streams of its own in the mesh; the list is filled
    // just where slots had to be added.
    EXPECT_TRUE(m_pMesh->GetRenderSubsets()[uint32_t(Subset("head"))].m_aStreams.IsEmpty());
}

TEST_F(HumanMeshTest, BlendWeightsFillTheFaceSlotsInOrder)
{
    const int a = FaceKeys();
    ASSERT_GE(a, 0);
    // Keys 0 to 4 show shapes 0 to 4 alone.
    const struct {
        const char* pszCase;
        // Each entry is an animation index, a key in that animation and a weight.
        std::vector<BLEND_WEIGHT> weights;
        // The shape expected in each of the four slots. An unused slot still holds a valid buffer,
        // that of shape 0, with a weight of 0.
        int shapes[4];
        float afWeights[4];
    } kCases[] = {
        {"six pending shapes show the first four",
         {{a, 0, 0.9f}, {a, 1, 0.8f}, {a, 2, 0.7f}, {a, 3, 0.6f}, {a, 4, 0.5f}, {a, 0, 0.4f}},
         {0, 1, 2, 3},
         {0.9f, 0.8f, 0.7f, 0.6f}},
        {"two leave the last slots at shape 0 unweighted", {{a, 4, 0.7f}, {a, 2, 0.3f}}, {4, 2, 0, 0},
         {0.7f, 0.3f, 0.0f, 0.0f}},
        {"a key of two shapes fills two slots", {{a, 5, 0.5f}}, {0, 4, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}},
        {"entries past the animations and keys are left out", {{a + 100, 0, 1.0f}, {a, 99, 1.0f}, {a, 3, 0.25f}},
         {3, 0, 0, 0},
         {0.25f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : kCases) {
        // The cases run on one mesh without a reset, so leftovers would show: the first fills the
        // slots with 0, 1, 2, 3, and the second, with two entries, must put the last two back to
        // shape 0 and weight 0. In the third, key 5 holds shapes 0 and 4, and its one entry of 0.5
        // gives both slots 0.5.
        m_pMesh->SetBlendShapes(c.weights.data(), uint32_t(c.weights.size()));
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(FaceSlot(j), Shape(uint32_t(c.shapes[j]))) << c.pszCase << ", slot " << j;
            EXPECT_FLOAT_EQ(FaceWeights()[j], c.afWeights[j]) << c.pszCase << ", slot " << j;
        }
    }
    // A list that touches no subset leaves the face as it was.
    const BLEND_WEIGHT none{a + 100, 0, 1.0f};
    // Entries that are all out of range differ from an empty slot: nothing is rewritten, so slot 0
    // keeps shape 3 at 0.25 from the last case.
    m_pMesh->SetBlendShapes(&none, 1);
    EXPECT_FLOAT_EQ(FaceWeights()[0], 0.25f);
    EXPECT_EQ(FaceSlot(0), Shape(3));
}

TEST_F(HumanMeshTest, AShapePastTheMaterialsIsClampedAndAMaterialWithoutShapesIsSkipped)
{
    CSceneObject& shared = *m_pMesh->GetMesh();
    SceneObjectAnimation& keys = shared.m_aAnimations[uint32_t(FaceKeys())];
    // Index 9 is past the five shapes 0 to 4 and must come out as 4. The edit is made in the
    // shared animation, so it holds for the rest of the test.
    keys.aBlendShapeKeys[0].aWeights[0].nShape = 9;
    const BLEND_WEIGHT weight{FaceKeys(), 0, 0.6f};
    m_pMesh->SetBlendShapes(&weight, 1);
    EXPECT_EQ(FaceSlot(0), Shape(4)) << "the last of five shapes";
    EXPECT_FLOAT_EQ(FaceWeights()[0], 0.6f);

    // A key naming a subset whose effect mixes no shapes (the head) is
    // skipped; so is a face whose material lost its shapes.
    keys.aBlendShapeKeys[0].aWeights[0].nSubset = Subset("head");
    const BLEND_WEIGHT onHead{FaceKeys(), 0, 0.9f};
    m_pMesh->SetBlendShapes(&onHead, 1);
    // Still the 0.6 set before and not 0.9, so the entry for the head did not spill over to the
    // face.
    EXPECT_FLOAT_EQ(FaceWeights()[0], 0.6f);
    // A copy is kept because the shared list is emptied next; it goes back at the end of the test.
    ARRAY<VertexStreamSlot> kept = shared.m_aSubsets[uint32_t(Face().nSubset)].m_aBlendShapeStreams;
    shared.m_aSubsets[uint32_t(Face().nSubset)].m_aBlendShapeStreams.SetSize(0);
    // Uses key 1, since key 0 now names the head and would be skipped for that reason, not for the
    // missing shapes.
    const BLEND_WEIGHT onBare{FaceKeys(), 1, 0.9f};
    m_pMesh->SetBlendShapes(&onBare, 1);
    EXPECT_FLOAT_EQ(FaceWeights()[0], 0.6f) << "nothing to show, nothing changed";
    shared.m_aSubsets[uint32_t(Face().nSubset)].m_aBlendShapeStreams = kept;
}

TEST_F(HumanMeshTest, PartSlotsFindLevelsByUpperCaseNameAndSwitchTheFirstOfAName)
{
    EXPECT_EQ(m_pMesh->FindLevelUpper("head_01"), Level("HEAD_01"));
    EXPECT_GE(Level("HEAD_01"), 0);
    // The whole name has to match; a mere beginning of HEAD_01 finds nothing.
    EXPECT_EQ(m_pMesh->FindLevelUpper("HEAD_0"), -1);
    EXPECT_EQ(m_pMesh->FindLevelUpper("nothing"), -1);
    m_pMesh->AddPart("Head", Level("HEAD_01"), true);
    m_pMesh->AddPart("Head", Level("CAP_01"), true);
    // A level of -1 is accepted and takes up a slot, so the count below is 3, but there is nothing
    // for it to draw.
    m_pMesh->AddPart("Ghost", -1, true);
    ASSERT_EQ(m_pMesh->GetPartSlots().GetSize(), 3u);
    EXPECT_EQ(m_pMesh->GetPartSlots()[1].sName, "Head") << "a name already present is not replaced";

    m_pMesh->Update(float4x3::Identity());
    Look({0.0f, 1.2f, 6.0f}, {0.0f, 1.2f, 0.0f});
    const auto queued = [&] {
        // The list gathers draws until it is reset; without this the subsets of the previous call
        // would be counted again.
        Camera().GetRenderList()->Reset();
        m_pMesh->AddToRenderCycle(Camera(), 0, -1);
        return Queued(*Camera().GetRenderList());
    };
    std::vector<uint32_t> both = LevelSubsets("HEAD_01");
    const std::vector<uint32_t> cap = LevelSubsets("CAP_01");
    both.insert(both.end(), cap.begin(), cap.end());
    // Queued returns sorted indices, so the joined list has to be sorted as well before the two
    // can be compared.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(queued(), both) << "both slots of one name draw; a slot without a level draws nothing";
    EXPECT_TRUE(m_pMesh->SetPartActive("Head", false));
    EXPECT_EQ(queued(), cap) << "switching by name affects the first only";
    EXPECT_FALSE(m_pMesh->SetPartActive("Tail", false));

    m_pPerson->m_bSeen = false;
    EXPECT_TRUE(queued().empty()) << "an unseen person draws nothing";
    // Seen again before the last check, so that the empty list there comes from the -1 passed as
    // second argument and not from the hidden person.
    m_pPerson->m_bSeen = true;
    Camera().GetRenderList()->Reset();
    m_pMesh->AddToRenderCycle(Camera(), -1, -1);
    EXPECT_TRUE(Queued(*Camera().GetRenderList()).empty());
}

// A three-level tree: the torso holds the left arm, which holds its forearm;
// the pelvis is a second part below the root.
HUMAN_PART ThreeLevels()
{
    // The fields are the corpse subset, the bone and the child parts. Children are copied into
    // their parent's list, so the tree is built from the forearm upwards; a child changed later
    // would not reach its parent.
    HUMAN_PART forearm{"corpse_forearm_l", "LeftForeArm", {}};
    HUMAN_PART arm{"corpse_arm_l", "LeftArm", {forearm}};
    HUMAN_PART torso{"corpse_torso", "Spine", {arm}};
    HUMAN_PART pelvis{"corpse_pelvis", "", {}};
    return HUMAN_PART{"", "Hips", {torso, pelvis}};
}

TEST_F(HumanMeshTest, BodyPartsComeChildrenFirstWithTheSubsetsBelowThem)
{
    m_pMesh->BuildBodyParts(ThreeLevels(), *m_pMesh->GetMesh(), Level("CORPSE_01"));
    // Subset n is bit n of the keep mask. The name must exist in the mesh, since Subset gives -1
    // for an unknown one and that is no valid shift.
    const auto bit = [&](const char* pszSubset) { return uint64_t(1) << Subset(pszSubset); };
    const uint64_t kAll = HumanBodyPart::kAllKept;
    const struct {
        const char* pszName;
        // An entry stands for tearing one part off its parent: it carries the parent's bone and
        // clears the bits of that part and of those below it. The arm hangs on Spine, so its entry
        // clears arm and forearm. Torso and pelvis both hang on the root, hence two entries named
        // Hips, and the root itself has none.
        uint64_t qwKeep;
    } kExpected[] = {
        {"LeftArm", kAll & ~bit("corpse_forearm_l")},
        {"Spine", kAll & ~(bit("corpse_arm_l") | bit("corpse_forearm_l"))},
        {"Hips", kAll & ~(bit("corpse_torso") | bit("corpse_arm_l") | bit("corpse_forearm_l"))},
        {"Hips", kAll & ~bit("corpse_pelvis")},
    };
    const auto& parts = m_pMesh->GetBodyParts();
    ASSERT_EQ(parts.size(), std::size(kExpected));
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].sName, kExpected[i].pszName) << "part " << i;
        EXPECT_EQ(parts[i].qwKeep, kExpected[i].qwKeep) << "part " << i;
    }
}

// One part per corpse subset, straight below the root.
HUMAN_PART FlatCorpse(const CSceneObject& mesh, const SceneObjectLevel& corpse)
{
    HUMAN_PART root{"", "Hips", {}};
    // Part i is corpse subset i and has no children, so tearing one part removes exactly one
    // subset, and the lost parts can be counted from the subsets that are left.
    for (const uint32_t dwSubset : corpse.m_aSubsets)
        root.part.push_back(HUMAN_PART{mesh.m_aSubsets[dwSubset].m_sName, "", {}});
    return root;
}

TEST_F(HumanMeshTest, DismemberNeverTearsPartsElevenAndTwelveAndDrawsOnlyTheCorpse)
{
    const CSceneObject& shared = *m_pMesh->GetMesh();
    const SceneObjectLevel& corpse = shared.m_aLevels[uint32_t(Level("CORPSE_01"))];
    // Positions 11 and 12 are read below, so the level needs at least 13 subsets.
    ASSERT_GE(corpse.m_aSubsets.GetSize(), 13u);
    const HUMAN_PART tree = FlatCorpse(shared, corpse);
    const uint32_t dwEleven = corpse.m_aSubsets[11], dwTwelve = corpse.m_aSubsets[12];
    int nTornAtAll = 0;
    // Which parts go is drawn at random, so one lucky run proves little; forty seeds are tried,
    // each on a fresh mesh because Dismember changes the one it is called on.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        CHumanMesh* pMesh = MakeMesh("HUMANS/Meshes/body.vq", CHumanMesh::kMainBody);
        pMesh->BuildBodyParts(tree, shared, Level("CORPSE_01"));
        pMesh->AddPart("Head", Level("HEAD_01"), true);
        os::Random::Seed(seed);
        pMesh->Dismember(3);
        const ARRAY<uint32_t>& kept = pMesh->GetCorpseSubsets();
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), dwEleven) != kept.end()) << "seed " << seed;
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), dwTwelve) != kept.end()) << "seed " << seed;
        // Three is a ceiling and not a promise: a run may tear fewer, so the total is checked
        // after the loop.
        EXPECT_GE(kept.GetSize(), corpse.m_aSubsets.GetSize() - 3) << "at most three torn";
        nTornAtAll += int(corpse.m_aSubsets.GetSize() - kept.GetSize());
        EXPECT_TRUE(pMesh->GetPartSlots().IsEmpty());
        pMesh->Release();
    }
    // Forty runs of up to three tears give at most 120. More than 40 means over one part a run on
    // average, so the checks above cannot pass just because nothing was torn.
    EXPECT_GT(nTornAtAll, 40) << "parts do get torn";
    // The draws come from the game's seeded generator: one seed tears the
    // same parts whatever the C library's generator holds.
    std::vector<std::vector<uint32_t>> keptBy;
    for (unsigned nLibrary : {1u, 99u}) {
        CHumanMesh* pMesh = MakeMesh("HUMANS/Meshes/body.vq", CHumanMesh::kMainBody);
        pMesh->BuildBodyParts(tree, shared, Level("CORPSE_01"));
        // The C library's seed differs between the two rounds while the game's seed stays 5. If
        // Dismember drew from rand(), the two lists could differ.
        std::srand(nLibrary);
        os::Random::Seed(5);
        pMesh->Dismember(3);
        // Copied out before the release, as the list belongs to the mesh.
        keptBy.emplace_back(pMesh->GetCorpseSubsets().begin(), pMesh->GetCorpseSubsets().end());
        pMesh->Release();
    }
    EXPECT_EQ(keptBy[0], keptBy[1]);

    // A request for none changes nothing.
    m_pMesh->BuildBodyParts(tree, shared, Level("CORPSE_01"));
    m_pMesh->AddPart("Head", Level("HEAD_01"), true);
    m_pMesh->Dismember(0);
    // With 0 the mesh must stay whole: the Head slot added just before survives, whereas a real
    // dismembering empties the slots.
    EXPECT_FALSE(m_pMesh->IsDismembered());
    EXPECT_EQ(m_pMesh->GetPartSlots().GetSize(), 1u);

    os::Random::Seed(7);
    m_pMesh->Dismember(2);
    ASSERT_TRUE(m_pMesh->IsDismembered());
    m_pMesh->Update(float4x3::Identity());
    Look({0.0f, 1.2f, 6.0f}, {0.0f, 1.2f, 0.0f});
    Camera().GetRenderList()->Reset();
    m_pMesh->AddToRenderCycle(Camera(), 1, -1);
    // The kept subsets depend on the draws for seed 7, so the expected list is taken from the mesh
    // itself. The check is that the queue holds these and nothing of the former Head part.
    std::vector<uint32_t> expected(m_pMesh->GetCorpseSubsets().begin(), m_pMesh->GetCorpseSubsets().end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Queued(*Camera().GetRenderList()), expected) << "only the corpse draws";

    // No subset takes a light any more.
    CPointLight lamp;
    lamp.m_world.Position[1] = 1.0f;
    lamp.m_world.Range = 50.0f;
    LightList lights;
    lights.AddTail(&lamp);
    // The next test uses the same lamp, height 1 and range 50, and there it lights the head, so
    // the empty lists here come from the dismembering and not from a lamp out of reach.
    m_pMesh->ApplyLights(lights);
    for (const GameObjectSubset& subset : m_pMesh->GetRenderSubsets())
        EXPECT_TRUE(subset.m_aPointLights.IsEmpty() && subset.m_aSpotLights.IsEmpty());
}

TEST_F(HumanMeshTest, LightsReachOnlyTheShownLevels)
{
    m_pMesh->AddPart("Head", Level("HEAD_01"), true);
    // Added but inactive: its subsets must stay unlit although the lamp stands as near to them as
    // to the head.
    m_pMesh->AddPart("Cap", Level("CAP_01"), false);
    CPointLight lamp;
    lamp.m_world.Position[1] = 1.0f;
    lamp.m_world.Range = 50.0f;
    CPointLight far;
    // Its range is left at the default; at 500 along x it must not be counted, which is why a
    // shown subset has one light and not two.
    far.m_world.Position[0] = 500.0f;
    LightList lights;
    lights.AddTail(&lamp);
    lights.AddTail(&far);
    m_pMesh->ApplyLights(lights);
    const auto head = LevelSubsets("HEAD_01");
    for (uint32_t i = 0; i < m_pMesh->GetRenderSubsets().GetSize(); ++i) {
        const GameObjectSubset& subset = m_pMesh->GetRenderSubsets()[i];
        const bool bShown = std::find(head.begin(), head.end(), i) != head.end();
        EXPECT_EQ(subset.m_aPointLights.GetSize(), bShown ? 1u : 0u) << "subset " << i;
        if (bShown) {
            EXPECT_EQ(subset.m_dwFlags, 0x80000000u | GameObjectSubset::kPointLights);
        }
    }
}

TEST_F(HumanMeshTest, CorpseSubsetsPastTheMasksAreLeftOutWithALoggedLine)
{
    CSceneObject& shared = *m_pMesh->GetMesh();
    SceneObjectLevel& corpse = shared.m_aLevels[uint32_t(Level("CORPSE_01"))];
    // Built before the two indices are added, because FlatCorpse looks up the name of each listed
    // subset in the mesh and 60 and 75 are there only to overrun the mask.
    const HUMAN_PART tree = FlatCorpse(shared, corpse);
    // 60 is the first index past the limit and 75 lies well beyond it, so both the edge and a far
    // value are tried; 59 would still fit.
    corpse.m_aSubsets.Add(60);
    corpse.m_aSubsets.Add(75);
    m_pMesh->BuildBodyParts(tree, shared, Level("CORPSE_01"));
    EXPECT_TRUE(m_log.Contains("only subsets below 60"));
    std::srand(3);
    m_pMesh->Dismember(1);
    for (const uint32_t dwSubset : m_pMesh->GetCorpseSubsets())
        EXPECT_LT(dwSubset, 60u);
    // Takes the two added indices off again, as the level belongs to the shared mesh.
    corpse.m_aSubsets.SetSize(corpse.m_aSubsets.GetSize() - 2);
}

} // namespace
} // namespace crewtest
