// The face: expression cross-fades, sentences with their mouth, gesture,
// head and expression tracks, the queue of sentences, blinking, the meshes
// that get no face, and death.
#include "HumanMeshFixture.h"

#include "crew/CExpresser.h"
#include "crew/CHeadController.h"
#include "crew/CSentence.h"

#include "TempDir.h"

#include "core/XmlDocument.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectAnimation.h"

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

namespace {

using crewtest::HumanMeshFixture;

// A plain copy of one shown blend weight: an animation index, a key within that animation, and how
// strongly the key is applied. The tests read these copies instead of the expresser's own list.
struct Weight {
    int32_t nAnimation, nKey;
    float fWeight;
};

// Each test drives one expresser by hand: it sets the shared frame time, calls Update through At,
// and reads the result with Shown or KeyWeight. Phonemes, gestures and expressions all use the
// same face animation, so a single key number identifies a shape whichever track asked for it.
class ExpresserTest : public HumanMeshFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it is in, so without this wrapper a
        // failed base SetUp would carry on here with no usable mesh.
        ASSERT_NO_FATAL_FAILURE(HumanMeshFixture::SetUp());
        m_pHead = std::make_unique<CHeadController>();
        m_pHead->BindMesh(m_pMesh);
        m_pExpresser = std::make_unique<CExpresser>();
        m_pExpresser->SetHeadController(m_pHead.get());
        m_pExpresser->SetMesh(m_pMesh);
        // The gesture name is in capitals and must still resolve to the same index as the
        // lower-case names, so the lookup has to ignore case. The walk animation stands in for the
        // blink because the blink test checks only the position, not the shape.
        m_pExpresser->LoadFromString("<?xml version=\"1.0\"?><root><phoneme_ani>face_shapes</phoneme_ani>"
                                     "<gesture_ani>FACE_SHAPES</gesture_ani><expression_ani>face_shapes"
                                     "</expression_ani><eye_blink_ani>walk</eye_blink_ani></root>");
        // Loading the description only supplies names. This step turns them into indices in the
        // mesh's animation list, so it has to follow both SetMesh and the load.
        m_pExpresser->ResolveAnimations();
        m_nFace = m_pExpresser->GetExpressionAnim();
        ASSERT_GE(m_nFace, 0);
        ASSERT_EQ(m_pExpresser->GetPhonemeAnim(), m_nFace);
        ASSERT_EQ(m_pExpresser->GetGestureAnim(), m_nFace);
    }
    void TearDown() override
    {
        // The expresser was given a raw pointer to the head controller, and both were given the
        // mesh, so they are destroyed in the reverse of that order, before the base fixture cleans
        // up.
        m_pExpresser.reset();
        m_pHead.reset();
        HumanMeshFixture::TearDown();
    }
    // The expresser takes its time from the global frame, so the clock is set before the update.
    // Tests call this with rising times, since fades, speech and blinks carry state from one
    // update to the next.
    void At(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_pExpresser->Update();
    }
    std::vector<Weight> Shown() const
    {
        std::vector<Weight> out;
        for (const BLEND_WEIGHT& w : m_pExpresser->GetShownWeights())
            out.push_back({w.nAnimation, w.nKey, w.fWeight});
        return out;
    }
    // The weight shown for a key of the face animation (0 when absent).
    float KeyWeight(int32_t nKey) const
    {
        // Weights are summed because an expression and a mouth or gesture track may name the same
        // key of the one shared animation.
        float f = 0.0f;
        for (const Weight& w : Shown())
            if (w.nKey == nKey && w.nAnimation == m_nFace)
                f += w.fWeight;
        return f;
    }
    // Expression 2 is keyed at 1 s and expression 4 at 3 s. The sentence runs to 5 s, which leaves
    // time after the last key to see it held.
    static std::shared_ptr<CSentence> ExpressionSentence()
    {
        auto p = std::make_shared<CSentence>();
        p->m_expressions.m_keys.Add(EXPR_KEY{1.0f, 2});
        p->m_expressions.m_keys.Add(EXPR_KEY{3.0f, 4});
        p->m_fDuration = 5.0f;
        return p;
    }

    std::unique_ptr<CHeadController> m_pHead;
    std::unique_ptr<CExpresser> m_pExpresser;
    int32_t m_nFace = -1;
};

TEST_F(ExpresserTest, ANewFaceShowsItsExpressionAndCrossFadesToAnother)
{
    At(10.0f);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].nKey, CExpresser::kInitialExpression);
    EXPECT_FLOAT_EQ(Shown()[0].fWeight, 1.0f);
    // Asking for the expression already shown must not start a fade, so there is still no previous
    // expression.
    m_pExpresser->SetExpression(CExpresser::kInitialExpression, 4.0f);
    EXPECT_EQ(m_pExpresser->GetPrevExpression(), -1);
    m_pExpresser->SetExpression(1, 2.0f);
    At(10.5f);
    // The fade began at 10.0 and lasts 2 s, so at 10.5 a quarter is done: the new key 1 has 0.5 /
    // 2 = 0.25 and the initial key 5 keeps 0.75.
    EXPECT_FLOAT_EQ(KeyWeight(5), 0.75f);
    EXPECT_FLOAT_EQ(KeyWeight(1), 0.25f);
    // Largest weight first.
    EXPECT_EQ(Shown()[0].nKey, 5);
    At(12.5f);
    EXPECT_FLOAT_EQ(KeyWeight(1), 1.0f);
    EXPECT_FLOAT_EQ(KeyWeight(5), 0.0f);
}

TEST_F(ExpresserTest, ExpressionKeysOfASentenceBlendBetweenThem)
{
    m_pExpresser->Speak(ExpressionSentence(), 20.0f);
    // Times count from the start of the sentence. Before the first key the face blends from its
    // standing expression 5, so 0.5 s is half way to expression 2. At 2.0 s it is half way between
    // the keys at 1 s and 3 s, and after 3 s the last key holds.
    const struct {
        float t;
        std::vector<std::pair<int32_t, float>> weights;
    } cases[] = {
        {0.5f, {{5, 0.5f}, {2, 0.5f}}},
        {1.0f, {{2, 1.0f}, {4, 0.0f}}},
        {2.0f, {{2, 0.5f}, {4, 0.5f}}},
        {3.5f, {{4, 1.0f}, {2, 0.0f}}},
        {4.5f, {{4, 1.0f}}},
    };
    for (const auto& c : cases) {
        At(20.0f + c.t);
        for (const auto& [nKey, fWeight] : c.weights)
            EXPECT_NEAR(KeyWeight(nKey), fWeight, 1e-5f) << "key " << nKey << " at " << c.t;
    }
}

TEST_F(ExpresserTest, MouthGesturesAndHeadFollowTheTracksAndTheEndRelaxesTheHead)
{
    auto p = std::make_shared<CSentence>();
    for (uint32_t nKey : {0u, 1u}) {
        MORF_TRACK& mouth = *p->m_mouthTracks.AddNew();
        mouth.m_nKey = nKey;
        mouth.m_keys.Add(MORF_KEY{0.0f, 0.0f});
        mouth.m_keys.Add(MORF_KEY{2.0f, 0.4f});
    }
    for (uint32_t nKey : {2u, 3u, 4u}) {
        MORF_TRACK& gesture = *p->m_gestureTracks.AddNew();
        gesture.m_nKey = nKey;
        gesture.m_keys.Add(MORF_KEY{0.0f, 0.3f});
    }
    // An angle key takes its angles first and its time second, the opposite of the mouth and
    // expression keys.
    p->m_headAngles.m_keys.Add(ANGLE_KEY{float3(0.0f, 0.0f, 0.0f), 0.0f});
    p->m_headAngles.m_keys.Add(ANGLE_KEY{float3(2.0f, 4.0f, 6.0f), 2.0f});
    p->m_eyeAngles.m_keys.Add(ANGLE_KEY{float3(3.0f, 5.0f, 7.0f), 0.0f});
    p->m_fDuration = 2.0f;
    m_pExpresser->SetSpeechPower(2.0f);
    m_pExpresser->Speak(p, 30.0f);
    At(31.0f);
    // Mouth 0.2 x power 2; only the first two gestures, without the power.
    EXPECT_FLOAT_EQ(KeyWeight(0), 0.4f);
    EXPECT_FLOAT_EQ(KeyWeight(1), 0.4f);
    EXPECT_FLOAT_EQ(KeyWeight(2), 0.3f);
    EXPECT_FLOAT_EQ(KeyWeight(3), 0.3f);
    EXPECT_FLOAT_EQ(KeyWeight(4), 0.0f);
    const float3 head = m_pHead->GetSpeechHeadAngles();
    // One second in, the head is half way to its second key, at 1, 2, 3, and speech power 2
    // doubles that to 2, 4, 6. The eyes below keep their key's 3 and 5, so the power does not
    // reach them.
    EXPECT_FLOAT_EQ(head.x, 2.0f);
    EXPECT_FLOAT_EQ(head.y, 4.0f);
    EXPECT_FLOAT_EQ(head.z, 6.0f);
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechEyeAngles().x, 3.0f);
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechEyeAngles().y, 5.0f);
    EXPECT_TRUE(m_pExpresser->IsSpeaking());
    // This is 2.5 s into a 2 s sentence. The update that notices the end must also zero the head
    // and eye angles, or the head would stay turned after the speech.
    At(32.5f);
    EXPECT_FALSE(m_pExpresser->IsSpeaking());
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechHeadAngles().x, 0.0f);
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechHeadAngles().z, 0.0f);
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechEyeAngles().x, 0.0f);
    EXPECT_FLOAT_EQ(m_pHead->GetSpeechEyeAngles().y, 0.0f);
    EXPECT_FLOAT_EQ(KeyWeight(0), 0.0f);
}

TEST_F(ExpresserTest, SayQueuesWhileSpeakingAndTheQueueStartsWhenTheSentenceEnds)
{
    testsupport::TempDir dir;
    CSentence first;
    first.m_fDuration = 1.0f;
    CSentence second;
    second.m_fDuration = 3.0f;
    second.m_sText = "second";
    const StringA sFirst((dir.str() + "/first.stc").c_str());
    const StringA sSecond((dir.str() + "/second.stc").c_str());
    ASSERT_TRUE(SaveSentenceFile(sFirst, first));
    ASSERT_TRUE(SaveSentenceFile(sSecond, second));
    CurrentFrame().fGameTime = 40.0f;
    // A file that cannot be loaded leaves the face idle, so the next sentence starts at once
    // instead of queuing behind it. The start time of -1 means the current frame time, as the 40.0
    // below shows.
    m_pExpresser->Say(StringA((dir.str() + "/missing.stc").c_str()), -1.0f);
    EXPECT_FALSE(m_pExpresser->IsSpeaking());
    m_pExpresser->Say(sFirst, -1.0f);
    ASSERT_TRUE(m_pExpresser->IsSpeaking());
    EXPECT_FLOAT_EQ(m_pExpresser->GetSpeechStart(), 40.0f);
    m_pExpresser->Say(sSecond, -1.0f);
    EXPECT_EQ(m_pExpresser->GetQueue().GetSize(), 1u);
    At(40.9f);
    EXPECT_EQ(m_pExpresser->GetQueue().GetSize(), 1u);
    At(41.2f);
    ASSERT_TRUE(m_pExpresser->IsSpeaking());
    EXPECT_EQ(m_pExpresser->GetSentence()->m_sText, "second");
    // The first sentence ended at 41.0, but the queued one starts at the time of the update that
    // found it finished, 41.2, so none of its opening is skipped.
    EXPECT_FLOAT_EQ(m_pExpresser->GetSpeechStart(), 41.2f);
    EXPECT_TRUE(m_pExpresser->GetQueue().IsEmpty());
    m_pExpresser->Stop();
    EXPECT_FALSE(m_pExpresser->IsSpeaking());
}

TEST_F(ExpresserTest, EyesBlinkWithoutPausesAndRestWhenBlinkingIsOff)
{
    ASSERT_GE(m_pExpresser->GetBlinkAnim(), 0);
    At(50.0f);
    EXPECT_FLOAT_EQ(m_pExpresser->GetBlinkPosition(), 0.85f);
    m_pExpresser->RestartBlink();
    const struct {
        float fTime, fPosition;
    } steps[] = {{50.05f, 0.425f}, {50.2f, 0.85f}, {50.25f, 0.425f}, {50.5f, 0.85f}, {50.55f, 0.425f}};
    for (const auto& step : steps) {
        At(step.fTime);
        EXPECT_NEAR(m_pExpresser->GetBlinkPosition(), step.fPosition, 1e-4f) << step.fTime;
    }
    // A negative blink time switches blinking off, and the eyes settle at the rest position
    // instead of stopping half shut.
    m_pExpresser->SetBlinkTime(-1.0f);
    At(51.0f);
    EXPECT_FLOAT_EQ(m_pExpresser->GetBlinkPosition(), 0.85f);
}

// The shipped face blinks on the generated body: its blink animation shuts
// the eyes (the face's blink shape at full weight) partway through and has
// them open at the rest position.
TEST_F(ExpresserTest, TheShippedFaceBlinksWithTheBodysBlinkShape)
{
    CExpresser expresser;
    expresser.SetMesh(m_pMesh);
    // KORVANE_BIN must be set to the directory that holds gamedata, because the shipped
    // description is read from there.
    XmlDocument doc((std::string(std::getenv("KORVANE_BIN")) + "/gamedata/HUMANS/Expresser.xml").c_str(), false);
    ASSERT_TRUE(doc.IsOpen());
    expresser.LoadXml(doc);
    expresser.ResolveAnimations();
    ASSERT_GE(expresser.GetBlinkAnim(), 0) << "the body has the face's blink animation";
    ASSERT_GE(expresser.GetExpressionAnim(), 0);
    const CSceneObject& mesh = *m_pMesh->GetMesh();
    const SceneObjectAnimation& face = mesh.m_aAnimations[uint32_t(expresser.GetExpressionAnim())];
    const SceneObjectAnimation& blink = mesh.m_aAnimations[uint32_t(expresser.GetBlinkAnim())];
    // The face animation's fourth key is its blink shape.
    ASSERT_GT(face.aBlendShapeKeys.GetSize(), 3u);
    // With exactly one weight in the key, its subset and shape identify the eyelid shape to look
    // for in the blink animation.
    ASSERT_EQ(face.aBlendShapeKeys[3].aWeights.GetSize(), 1u);
    const BlendShapeWeight& shut = face.aBlendShapeKeys[3].aWeights[0];
    ASSERT_GE(blink.aBlendShapeKeys.GetSize(), 3u);
    const auto weightAt = [&](float fFraction) {
        // The last key at or before that point of the blink.
        float fWeight = 0.0f;
        // Each key that qualifies overwrites the result of the one before, so this relies on keys
        // stored in time order. The small tolerance lets a key lying exactly on the sampled time
        // count despite rounding.
        for (const BlendShapeKey& key : blink.aBlendShapeKeys)
            if (key.fTime <= fFraction * blink.fDuration + 1e-4f)
                for (const BlendShapeWeight& w : key.aWeights)
                    fWeight = w.nSubset == shut.nSubset && w.nShape == shut.nShape ? w.fWeight : 0.0f;
        return fWeight;
    };
    EXPECT_FLOAT_EQ(weightAt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(weightAt(0.45f), 1.0f) << "shut partway";
    EXPECT_FLOAT_EQ(weightAt(0.85f), 0.0f) << "open at the rest position";
}

TEST_F(ExpresserTest, AFirstPersonBodyGetsNoFaceAndALowOneNoLips)
{
    auto p = std::make_shared<CSentence>();
    MORF_TRACK& mouth = *p->m_mouthTracks.AddNew();
    mouth.m_nKey = 0;
    mouth.m_keys.Add(MORF_KEY{0.0f, 1.0f});
    p->m_fDuration = 10.0f;
    m_pExpresser->Speak(p, 60.0f);
    At(60.5f);
    EXPECT_FLOAT_EQ(KeyWeight(0), 1.0f);
    CHumanMesh* pLow = MakeMesh("HUMANS/Meshes/body_lowpoly.vq", CHumanMesh::kLowPoly);
    m_pExpresser->OnActiveMeshChanged(pLow, CHumanMesh::kLowPoly);
    // The sentence lasts until 70.0, so the lips vanish here because of the mesh and not because
    // speech ended. The full weight on the initial expression shows that the rest of the face
    // still works.
    At(61.0f);
    EXPECT_FLOAT_EQ(KeyWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(KeyWeight(CExpresser::kInitialExpression), 1.0f);
    CHumanMesh* pFp = MakeMesh("HUMANS/Meshes/first_person.vq", CHumanMesh::kFirstPerson);
    m_pExpresser->OnActiveMeshChanged(pFp, CHumanMesh::kFirstPerson);
    At(61.5f);
    // The first-person body drops the expression as well, and both the shown weights and the
    // working list must be empty, with nothing left over from the earlier mesh.
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(m_pExpresser->GetWeights().IsEmpty());
}

TEST_F(ExpresserTest, DeathSilencesTheFaceAndRelaxesItToExpressionZero)
{
    CurrentFrame().fGameTime = 70.0f;
    m_pExpresser->Speak(ExpressionSentence(), -1.0f);
    m_pExpresser->Say("queued.stc", -1.0f);
    m_pExpresser->OnDeath();
    EXPECT_FALSE(m_pExpresser->IsSpeaking());
    EXPECT_TRUE(m_pExpresser->GetQueue().IsEmpty());
    EXPECT_EQ(m_pExpresser->GetExpression(), 0);
    EXPECT_FLOAT_EQ(m_pExpresser->GetExpressionBlend(), CExpresser::kDeathBlend);
    At(70.1f);
    // Death at 70.0 starts a fade to expression 0. Half the weight after 0.1 s means the fade
    // takes 0.2 s, so it is complete by 70.3.
    EXPECT_NEAR(KeyWeight(0), 0.5f, 1e-4f);
    At(70.3f);
    EXPECT_FLOAT_EQ(KeyWeight(0), 1.0f);
}

TEST_F(ExpresserTest, TheDescriptionKeepsWhatItOmitsAndUnknownAnimationsMoveNothing)
{
    CExpresser expresser;
    expresser.SetMesh(m_pMesh);
    expresser.LoadFromString("<?xml version=\"1.0\"?><root><expression_ani>no_such</expression_ani>"
                             "<eye_blink_min val=\"1\"/></root>");
    expresser.ResolveAnimations();
    // The description leaves the blink duration out, so the built-in 0.1 s stays, while the
    // minimum it does give is taken.
    EXPECT_FLOAT_EQ(expresser.eye_blink_duration, 0.1f);
    EXPECT_FLOAT_EQ(expresser.eye_blink_min, 1.0f);
    // An animation name the mesh lacks and one the description never gives both end as -1, and
    // updating with no animations must show no weights.
    EXPECT_EQ(expresser.GetExpressionAnim(), -1);
    EXPECT_EQ(expresser.GetBlinkAnim(), -1);
    CurrentFrame().fGameTime = 80.0f;
    expresser.Update();
    EXPECT_TRUE(expresser.GetShownWeights().IsEmpty());
}

} // namespace
