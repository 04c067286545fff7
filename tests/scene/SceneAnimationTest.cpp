/*
 * Checks how a scene object imports animations and samples them, from the parsing of a name to the
 * pose a caller gets back. Apart from the name test, each test fills an XMesh by hand, passes it
 * to CSceneObject::Create and then inspects the imported tracks or samples them. Sampling time is
 * normalised, 0 to 1 over the animation's duration. Poses come out in an array indexed by node
 * number, beside marks that say whether a node was left alone (0), posed (1) or first posed by an
 * additive pass (2). Poses differ only in x translation, so results can be worked out by hand.
 */
#include "scene/CSceneObject.h"
#include "scene/SceneObjectAnimation.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace scenetest {
namespace {

// Node a (0) with its child b (1), then c (2), under the root "root".
XMesh MakeAnimatedMesh()
{
    XMesh mesh;
    mesh.m_Hierarchy.m_sName = "root";
    // The reference a is last used before c joins the same array, so it does not matter whether
    // adding an element moves the earlier ones.
    XHierarchy& a = *mesh.m_Hierarchy.m_aChildren.AddNew();
    a.m_sName = "a";
    a.m_aChildren.AddNew()->m_sName = "b";
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "c";
    return mesh;
}

// The initializer_list is a view of a temporary array, so a KeyDef must not outlive the call whose
// braces it was written in.
struct KeyDef {
    float fTime;
    std::initializer_list<std::pair<const char*, float>> poses;  // node, translation x
};

// An animation whose keys move nodes along x.
XAnimation& AddAnimation(XMesh& mesh, const char* pszName, std::initializer_list<KeyDef> keys)
{
    // Node names are stored unchecked here, which lets a test name a node that the mesh lacks. Key
    // times are in seconds and are given in rising order.
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = pszName;
    for (const KeyDef& keyDef : keys) {
        XKey& key = *anim.m_aKeys.AddNew();
        key.m_fTime = keyDef.fTime;
        for (const auto& [pszNode, fX] : keyDef.poses) {
            XTransform& pose = *key.m_aTransforms.AddNew();
            pose.m_sName = pszNode;
            pose.m_mxTransform = float4x4::Identity();
            // Row 3 of the matrix holds the translation, so this value is what the tests read back
            // through Translation().x.
            pose.m_mxTransform.m[3][0] = fX;
        }
    }
    return anim;
}

// Clears the registry after each test, so that nothing registered by one test is found by the
// next.
class SceneAnimationFixture : public SceneFixture {
protected:
    void TearDown() override { ClearSceneObjectRegistry(); }
};

TEST(SceneAnimationNames, NamesGiveKindParameterAndBase)
{
    // In this table kind 2 goes with a bare name, 4 with a numeric suffix and 8 with any other
    // suffix, even an empty one.
    struct Case {
        const char* name;
        const char* base;
        int kind;
        int parameter;
        const char* baseAnimation;
        float referenceTime;
    };
    // The text after the first double underscore decides the kind. Digits give a parameter, and
    // 99999999999, too large for an int, is held at 2147483647. Other text names a base animation,
    // and a second numeric suffix is a frame at 30 per second: 15 gives 0.5 s. The x in the third
    // lean case is no number, so its time stays 0.
    for (const Case& c : {
             Case{"walk", "walk", 2, 0, "", 0.0f},
             Case{"walk__3", "walk", 4, 3, "", 0.0f},
             Case{"run__10", "run", 4, 10, "", 0.0f},
             Case{"lean__idle", "lean", 8, 0, "idle", 0.0f},
             Case{"lean__idle__15", "lean", 8, 0, "idle", 0.5f},
             Case{"lean__idle__x", "lean", 8, 0, "idle", 0.0f},
             Case{"hold__", "hold", 8, 0, "", 0.0f},
             Case{"big__99999999999", "big", 4, 2147483647, "", 0.0f},
         }) {
        const ParsedAnimationName parsed = ParseAnimationName(c.name);
        EXPECT_EQ(parsed.sBaseName, c.base) << c.name;
        EXPECT_EQ(parsed.nKind, c.kind) << c.name;
        EXPECT_EQ(parsed.nParameter, c.parameter) << c.name;
        EXPECT_EQ(parsed.sBaseAnimation, c.baseAnimation) << c.name;
        EXPECT_FLOAT_EQ(parsed.fReferenceTime, c.referenceTime) << c.name;
    }
}

TEST_F(SceneAnimationFixture, SamplerFindsKeysAroundTheClampedTime)
{
    XMesh mesh = MakeAnimatedMesh();
    // Keys at 0, 1 and 2 s: normalised 0, 0.5 and 1.
    AddAnimation(mesh, "move", {{0.0f, {{"a", 0.0f}}}, {1.0f, {{"a", 10.0f}}}, {2.0f, {{"a", 30.0f}}}});
    // With a single key there is nothing to interpolate, so this animation must give 4 at whatever
    // time is asked.
    AddAnimation(mesh, "still", {{0.7f, {{"a", 4.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->GetAnimationCount(), 2u);
    // The duration is the time of the last key, and normalised times are scaled by it.
    EXPECT_FLOAT_EQ(pObject->m_aAnimations[0].fDuration, 2.0f);
    struct Case {
        int animation;
        float time;
        float x;
    };
    // For animation 0, time 0.25 is 0.5 s, halfway from 0 to 10, which gives 5; time 0.75 is 1.5
    // s, halfway from 10 to 30, which gives 20. Times -0.2 and 1.7 are held at the ends and give
    // the first and last key.
    for (const Case& c : {Case{0, -0.2f, 0.0f}, Case{0, 0.0f, 0.0f}, Case{0, 0.25f, 5.0f}, Case{0, 0.5f, 10.0f},
                          Case{0, 0.75f, 20.0f}, Case{0, 1.7f, 30.0f}, Case{1, 0.0f, 4.0f}, Case{1, 0.4f, 4.0f},
                          Case{1, 1.0f, 4.0f}}) {
        ARRAY<float4x3> out;
        ARRAY<uint8_t> touched;
        ASSERT_TRUE(pObject->SampleAnimation(c.animation, out, c.time, &touched));
        // The output reaches just as far as the highest posed node. Node a is number 0, so there
        // is one entry although the mesh has three nodes.
        ASSERT_EQ(out.GetSize(), 1u);
        EXPECT_NEAR(out[0].Translation().x, c.x, 1e-4f) << c.animation << " at " << c.time;
        EXPECT_EQ(touched[0], 1u);
    }
}

TEST_F(SceneAnimationFixture, OutputsGrowWithTheBindPoseAndBadIndicesTouchNothing)
{
    XMesh mesh = MakeAnimatedMesh();
    // The animation named "Default" supplies the bind pose from its key: a at x = 1 and b at x =
    // 2.
    AddAnimation(mesh, "Default", {{0.0f, {{"a", 1.0f}, {"b", 2.0f}}}});
    // A pose of a node the mesh does not have is dropped at import.
    AddAnimation(mesh, "wave", {{0.0f, {{"ghost", 9.0f}, {"c", 3.0f}}}, {1.0f, {{"ghost", 9.0f}, {"c", 5.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    EXPECT_EQ(pObject->FindAnimation("default"), 0);
    EXPECT_EQ(pObject->FindAnimation("WAVE"), 1);
    EXPECT_EQ(pObject->FindAnimation("ghost"), -1);
    // The bind pose has an entry for each of the three nodes, although "Default" poses two of
    // them.
    ASSERT_EQ(pObject->m_aBindPose.GetSize(), 3u);
    EXPECT_EQ(pObject->m_aBindPose[1].Translation(), float3(2, 0, 0));
    ASSERT_EQ(pObject->m_aAnimations[1].aTracks[0].aKeys[0].aPoses.GetSize(), 1u);

    ARRAY<float4x3> out;
    ARRAY<uint8_t> touched;
    // Time 1 lands on the last key of "wave", which moves c to 5. Nodes a and b have no pose there
    // and are filled from the bind pose.
    ASSERT_TRUE(pObject->SampleAnimation(1, out, 1.0f, &touched));
    ASSERT_EQ(out.GetSize(), 3u);
    EXPECT_EQ(out[0].Translation(), float3(1, 0, 0));
    EXPECT_EQ(out[1].Translation(), float3(2, 0, 0));
    EXPECT_EQ(out[2].Translation(), float3(5, 0, 0));
    ASSERT_EQ(touched.GetSize(), 3u);
    // Being filled from the bind pose does not count as being posed, so both marks must be 0 for
    // their sum to be 0.
    EXPECT_EQ(touched[0] + touched[1], 0);
    EXPECT_EQ(touched[2], 1u);

    // The valid indices are 0 and 1, so 2 is the first one past the end. A refused call must leave
    // the caller's array empty, not sized.
    for (const int nBad : {-1, 2, 1000}) {
        ARRAY<float4x3> untouched;
        EXPECT_FALSE(pObject->SampleAnimation(nBad, untouched, 0.5f, nullptr));
        EXPECT_TRUE(untouched.IsEmpty());
        ARRAY<uint8_t> marks;
        EXPECT_FALSE(pObject->SampleAdditive(nBad, untouched, 0.5f, marks));
        EXPECT_TRUE(untouched.IsEmpty());
    }
    // Decomposed outputs start from the identity, not the bind pose.
    ARRAY<DecomposedTransform> poses;
    ASSERT_TRUE(pObject->SampleAnimationDecomposed(1, poses, 0.0f, nullptr));
    ASSERT_EQ(poses.GetSize(), 3u);
    // Node a is at x = 1 in the bind pose, so an identity here shows that the bind pose was not
    // used.
    EXPECT_EQ(poses[0], DecomposedTransform{});
    EXPECT_EQ(poses[2].translation, float3(3, 0, 0));
}

TEST_F(SceneAnimationFixture, ParametricVariantsBecomeOneAnimationSortedByParameter)
{
    XMesh mesh = MakeAnimatedMesh();
    // The variants are added as 10, 0, 5 to show that import sorts them and does not rely on their
    // order in the file.
    AddAnimation(mesh, "run__10", {{0.0f, {{"a", 20.0f}}}, {1.0f, {{"a", 20.0f}}}});
    AddAnimation(mesh, "run__0", {{0.0f, {{"a", 0.0f}}}, {1.0f, {{"a", 0.0f}}}});
    AddAnimation(mesh, "run__5", {{0.0f, {{"a", 10.0f}}}, {1.0f, {{"a", 10.0f}}}});
    AddAnimation(mesh, "idle__0", {{0.0f, {{"a", 1.0f}}}});
    AddAnimation(mesh, "idle__0", {{0.0f, {{"a", 3.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    // Five imported animations collapse into two, one for each base name.
    ASSERT_EQ(pObject->GetAnimationCount(), 2u);
    const SceneObjectAnimation& run = pObject->m_aAnimations[0];
    EXPECT_EQ(run.sName, "run");
    EXPECT_EQ(run.nKind, SceneObjectAnimation::kParametric);
    ASSERT_EQ(run.aTracks.GetSize(), 3u);
    // Parameters are divided by the largest of them, so 0, 5 and 10 become 0, 0.5 and 1.
    EXPECT_FLOAT_EQ(run.aTracks[0].fParameter, 0.0f);
    EXPECT_FLOAT_EQ(run.aTracks[1].fParameter, 0.5f);
    EXPECT_FLOAT_EQ(run.aTracks[2].fParameter, 1.0f);

    AnimationCursor cursor;
    // 0.75 lies between the tracks at 0.5 and 1, and (0.75 - 0.5) / (1 - 0.5) gives the fraction
    // 0.5.
    AnimationCursor::Seek(cursor, *pObject, 0, 0.75f);
    // The cursor points into the object's own track array, so it must not be used after that
    // object is gone.
    EXPECT_EQ(cursor.pLower, &run.aTracks[1]);
    EXPECT_EQ(cursor.pUpper, &run.aTracks[2]);
    EXPECT_FLOAT_EQ(cursor.fFraction, 0.5f);
    ARRAY<float4x3> out;
    ARRAY<float4x3> scratch;
    ARRAY<uint8_t> touched;
    ASSERT_TRUE(pObject->BlendTracks(0, cursor, 0.3f, out, scratch, &touched));
    // Both tracks hold still, at 10 and 20, so half of each gives 15 whatever the time; 0.3 has no
    // influence here.
    EXPECT_NEAR(out[0].Translation().x, 15.0f, 1e-4f);
    EXPECT_EQ(touched[0], 1u);

    // Unlike time, a parameter outside 0 to 1 is not clamped. Seek clears both track pointers,
    // even those left by an earlier seek, and BlendTracks then refuses the cursor.
    for (const float fOutside : {-0.1f, 1.5f}) {
        AnimationCursor::Seek(cursor, *pObject, 0, fOutside);
        EXPECT_EQ(cursor.pLower, nullptr);
        EXPECT_EQ(cursor.pUpper, nullptr);
        EXPECT_FALSE(pObject->BlendTracks(0, cursor, 0.3f, out, scratch, &touched));
    }
    // Variants that all sit at 0 keep 0: no division by the largest.
    const SceneObjectAnimation& idle = pObject->m_aAnimations[1];
    ASSERT_EQ(idle.aTracks.GetSize(), 2u);
    EXPECT_EQ(idle.aTracks[0].fParameter, 0.0f);
    EXPECT_EQ(idle.aTracks[1].fParameter, 0.0f);
    AnimationCursor::Seek(cursor, *pObject, 1, 0.0f);
    // Both tracks sit at 0, so the span between them is 0 and the fraction has to be 0 rather than
    // the result of a division by that span.
    EXPECT_EQ(cursor.fFraction, 0.0f);
    ASSERT_TRUE(pObject->BlendTracks(1, cursor, 0.0f, out, scratch, nullptr));
    // The two variants have equal parameters, so either may be sorted first and both results are
    // accepted.
    EXPECT_TRUE(out[0].Translation().x == 1.0f || out[0].Translation().x == 3.0f);
}

TEST_F(SceneAnimationFixture, AdditiveAnimationsHoldTheChangeFromTheirBase)
{
    XMesh mesh = MakeAnimatedMesh();
    // Being added first makes this animation 0, which also supplies the starting pose for nodes
    // that an additive pass finds untouched.
    AddAnimation(mesh, "idle", {{0.0f, {{"a", 0.0f}, {"c", 0.0f}}}, {2.0f, {{"a", 8.0f}, {"c", 0.0f}}}});
    // Frame 15 is 0.5 s: a quarter of idle, where a stands at x = 2.
    AddAnimation(mesh, "lean__idle__15", {{0.0f, {{"a", 10.0f}}}, {1.0f, {{"a", 12.0f}}}});
    // Equal to idle at time 0, so the stored change must come out as the identity.
    AddAnimation(mesh, "same__idle", {{0.0f, {{"a", 0.0f}}}});
    AddAnimation(mesh, "tilt__nothing", {{0.0f, {{"a", 1.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->GetAnimationCount(), 4u);

    const SceneObjectAnimation& lean = pObject->m_aAnimations[1];
    EXPECT_EQ(lean.nKind, SceneObjectAnimation::kAdditive);
    EXPECT_EQ(lean.nBaseIndex, 0);
    // The keys at 10 and 12 are stored as changes from idle's x = 2, which makes them 8 and 10.
    EXPECT_NEAR(lean.aTracks[0].aKeys[0].aPoses[0].transform.translation.x, 8.0f, 1e-4f);
    EXPECT_NEAR(lean.aTracks[0].aKeys[1].aPoses[0].transform.translation.x, 10.0f, 1e-4f);
    const DecomposedTransform& same = pObject->m_aAnimations[2].aTracks[0].aKeys[0].aPoses[0].transform;
    EXPECT_EQ(DecomposedTransform::ToMatrix(same), float4x3::Identity());

    const SceneObjectAnimation& tilt = pObject->m_aAnimations[3];
    // Without its base no change can be computed, so the animation is kept as a plain one and a
    // line is logged.
    EXPECT_EQ(tilt.nKind, SceneObjectAnimation::kPlain);
    EXPECT_TRUE(m_log.Contains("Cant find base animation nothing for ADDITIVE animation tilt"));

    // On a node this pass posed the change goes on top; an untouched node
    // starts from the pose at the same position in animation 0's first key.
    ARRAY<float4x3> out;
    ARRAY<uint8_t> touched;
    ASSERT_TRUE(pObject->SampleAnimation(0, out, 1.0f, &touched));  // a at 8
    touched[2] = 0;
    ASSERT_TRUE(pObject->SampleAdditive(1, out, 0.0f, touched));
    // The pose sampled before has a at 8, and the first key of lean adds 8 to it.
    EXPECT_NEAR(out[0].Translation().x, 16.0f, 1e-4f);
    EXPECT_EQ(touched[0], 1u);
    ARRAY<float4x3> fresh;
    ARRAY<uint8_t> none;
    ASSERT_TRUE(pObject->SampleAdditive(1, fresh, 1.0f, none));
    // No marks were passed in, so a starts from idle's first key at 0 and the last key of lean
    // adds 10.
    EXPECT_NEAR(fresh[0].Translation().x, 10.0f, 1e-4f);
    EXPECT_EQ(none[0], 2u);
}

TEST_F(SceneAnimationFixture, AdditivePosesBeyondTheFirstKeyOfAnimationZeroStartFromTheIdentity)
{
    XMesh mesh = MakeAnimatedMesh();
    AddAnimation(mesh, "idle", {{0.0f, {{"a", 4.0f}}}});
    // This key has two poses while the key of idle has one, so the pose of c, second in the list,
    // has no counterpart to start from.
    AddAnimation(mesh, "shake__idle", {{0.0f, {{"a", 1.0f}, {"c", 7.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ARRAY<float4x3> out;
    ARRAY<uint8_t> touched;
    ASSERT_TRUE(pObject->SampleAdditive(1, out, 0.5f, touched));
    EXPECT_NEAR(out[0].Translation().x, 1.0f, 1e-4f);  // 4 + (1 - 4)
    // Node c starts from the identity and idle does not pose it, so the full 7 arrives as the
    // change.
    EXPECT_NEAR(out[2].Translation().x, 7.0f, 1e-4f);
    EXPECT_EQ(touched[2], 2u);
}

TEST_F(SceneAnimationFixture, SamplingOverAGivenPoseBlendsByTheWeight)
{
    XMesh mesh = MakeAnimatedMesh();
    AddAnimation(mesh, "reach", {{0.0f, {{"a", 8.0f}, {"c", 8.0f}}}});
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ARRAY<DecomposedTransform> given;
    // The given pose covers node 0 and no more, which leaves c, node 2, beyond its end.
    given.Add(DecomposedTransform(float4x3::Identity()));
    ARRAY<float4x3> out;
    ARRAY<uint8_t> touched;
    ASSERT_TRUE(pObject->SampleAnimationOver(0, out, 0.0f, &touched, given, 0.25f));
    // A quarter of the way from the given x = 0 to the animation's 8 is 2.
    EXPECT_NEAR(out[0].Translation().x, 2.0f, 1e-4f);
    // Beyond the given pose the node keeps what it had, but counts as posed.
    EXPECT_EQ(out[2], float4x3::Identity());
    EXPECT_EQ(touched[2], 1u);
}

TEST_F(SceneAnimationFixture, BlendShapeKeysNameTheirSubsets)
{
    XMesh mesh = MakeAnimatedMesh();
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    level.m_aSubsets.Add(MakeSubset("cloth", 3, 3));
    level.m_aSubsets.Add(MakeSubset("cloth_bs", 3, 3));
    XAnimation& flap = *mesh.m_aAnimations.AddNew();
    flap.m_sName = "flap";
    // The weights run from 0 at the first key to 1 at the last, as time divided by the 2 s
    // duration.
    for (const float fTime : {0.0f, 1.0f, 2.0f}) {
        XBSKey& key = *flap.m_aBlendShapeKeys.AddNew();
        key.m_fTime = fTime;
        if (fTime == 1.0f)
            continue;  // a key without targets adds nothing
        XBShapeNode& target = *key.m_aTargets.AddNew();
        target.m_sName = "cloth_bs";
        target.m_fWeight = fTime / 2.0f;
        // No subset has this name, so the target is dropped and each imported key keeps one
        // weight.
        key.m_aTargets.AddNew()->m_sName = "missing";
    }
    XAnimation& empty = *mesh.m_aAnimations.AddNew();
    empty.m_sName = "empty";
    // Its one key has no targets, so nothing of this animation is left and it is not imported at
    // all; hence the count of 1 below.
    empty.m_aBlendShapeKeys.AddNew()->m_fTime = 1.0f;
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->GetAnimationCount(), 1u);
    const SceneObjectAnimation& anim = pObject->m_aAnimations[0];
    EXPECT_EQ(anim.nKind, SceneObjectAnimation::kBlendShape);
    EXPECT_FLOAT_EQ(anim.fDuration, 2.0f);
    ASSERT_EQ(anim.aBlendShapeKeys.GetSize(), 2u);
    // Blend shape key times are stored normalised, so the key at 2 s of 2 s is at 1. It is now the
    // second key, because the empty one at 1 s was left out.
    EXPECT_FLOAT_EQ(anim.aBlendShapeKeys[1].fTime, 1.0f);
    ASSERT_EQ(anim.aBlendShapeKeys[1].aWeights.GetSize(), 1u);
    // The weight refers to its subset by the number that the level's own list holds for it;
    // cloth_bs is the second entry there.
    EXPECT_EQ(uint32_t(anim.aBlendShapeKeys[1].aWeights[0].nSubset), pObject->m_aLevels[0].m_aSubsets[1]);
    EXPECT_FLOAT_EQ(anim.aBlendShapeKeys[1].aWeights[0].fWeight, 1.0f);
}

} // namespace
} // namespace scenetest
