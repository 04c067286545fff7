/*
 * Post effects are run here through a real Direct3D 9 device and judged by list contents, target
 * sizes and pixels read back. The fixture writes effect descriptions into a temporary game data
 * folder, then each queue test gets a camera whose picture has one flat colour, adds effects by
 * name and calls Render or Update. Results come from the queue's final target set, which is drawn
 * to the back buffer to be read. The game clock in CurrentFrame is shared state: tests set it by
 * hand to step timed runs, and the fixture unbinds it before and after. Pass and semantic tests
 * swap the real shader for an effect that records what it is given.
 */
#include "Dx9ApiFixture.h"
#include "GameDataFolder.h"
#include "LogCapture.h"
#include "NullEffect.h"

#include "config/FrameValues.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "view/CCamera.h"
#include "view/PostEffect.h"
#include "view/PostEffectPass.h"
#include "view/PostEffectQueue.h"
#include "view/PostEffectSemantics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using PostProcessing::PostEffect;

namespace {

// An unset variable or an unreadable file yields an empty string and no error, so a test that
// depends on the text has to check it itself.
std::string ReadTestData(const std::string& sName) {
    const char* pszDir = std::getenv("KORVANE_TEST_DATA");
    std::ifstream in(std::string(pszDir ? pszDir : "") + "/PostEffects/" + sName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PostEffectQueueGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base's own function. The macro makes
        // this one return too, so nothing below runs without a working device.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        // After the graphics API: its effects come from the built game data,
        // the descriptions from this folder.
        m_data.emplace();
        for (const char* pszName : {"red.xml", "half.xml", "timed.xml", "sized.xml", "water_trickle.xml"})
            m_data->Write(std::string("ENVIRONMENTS/PostEffects/") + pszName, ReadTestData(pszName));
        PostEffectQueue::Register();
        CurrentFrame().Unbind();
    }
    void TearDown() override
    {
        // The camera goes first because it holds textures made by the graphics API, which the base
        // class shuts down at the end.
        m_pCamera.reset();
        CameraPostEffects::SetMaker(nullptr);
        m_data.reset();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }

    // Makes a render target with a single mip level, filled with the colour. If creation fails the
    // clear is skipped and the caller receives null.
    RefPtr<API3DBaseTexture> Target(uint32_t nWidth, uint32_t nHeight, const float4& colour)
    {
        TextureLoadParams params;
        params.Width = int32_t(nWidth);
        params.Height = int32_t(nHeight);
        params.MipLevels = 1;
        params.Format = 21;
        params.AccessClass = 0x52200000;
        params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
        RefPtr<API3DBaseTexture> pTexture;
        m_pApi->CreateTextureDesc(pTexture, params);
        if (pTexture)
            m_pApi->ClearTexture(pTexture.Get(), &colour, nullptr);
        return pTexture;
    }
    // A camera with a picture of the colour, its queue made and switched on.
    PostEffectQueue& QueueOnCamera(uint32_t nWidth, uint32_t nHeight, const float4& colour)
    {
        m_pCamera = std::make_unique<CCamera>(1);
        m_pCamera->SetRenderTargets(RenderTargetSet(Target(nWidth, nHeight, colour), RefPtr<API3DSurface>(), -1));
        m_pCamera->EnablePostEffects(true);
        // The camera hands out its post effects through a base type. The cast proves that the
        // registered maker really built a PostEffectQueue.
        auto* pQueue = dynamic_cast<PostEffectQueue*>(m_pCamera->GetPostEffects());
        // ASSERT_ macros need a function that returns void, so this one can only record the
        // failure.
        EXPECT_NE(pQueue, nullptr);
        return *pQueue;
    }
    // The texture's centre as 0xRRGGBB, drawn to the back buffer and read.
    uint32_t CentreOf(const RefPtr<API3DBaseTexture>& pTexture)
    {
        // Rendering a queue may leave one of its own targets bound; the quad has to land on the
        // back buffer, the surface that is read afterwards.
        m_pApi->RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
        m_pApi->BeginScene();
        m_pApi->DrawTextureFullScreen(pTexture.Get());
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        // The back buffer is 64 by 64, so pixel (32, 32) is its middle, and the full-screen draw
        // puts the texture's centre there whatever the texture's size.
        return shown.PixelRgb(32, 32);
    }

    testsupport::LogCapture m_log;
    std::optional<testsupport::GameDataFolder> m_data;
    std::unique_ptr<CCamera> m_pCamera;
};

// Takes one byte out of 0xRRGGBB: shift 16 gives red, 8 green, 0 blue. For 0x660000 a shift of 16
// gives 0x66, which is 102.
uint32_t Channel(uint32_t rgb, int nShift) {
    return (rgb >> nShift) & 0xFF;
}

} // namespace

// A then B: A draws first from the camera's picture, B reads A's output,
// and the final set holds B's, which is the camera's own texture again (the
// chain alternates); with none enabled the final set is the camera's image.
TEST_F(PostEffectQueueGlTest, EffectsChainBackToFrontThroughAlternatingTargets)
{
    PostEffectQueue& queue = QueueOnCamera(64, 64, float4{0.8f, 0.8f, 0.8f, 1.0f});
    EXPECT_TRUE(queue.HasEffect("water_trickle")) << "switching adds the lens water";
    // Left on, the water would join the chain, alter the colours and change which of the two
    // alternating targets holds the result.
    queue.GetLoadedEffect("water_trickle")->SetEnabled(false);
    PostEffect* pRed = queue.AddEffect("red", 1.0f);
    PostEffect* pHalf = queue.AddEffect("half", 1.0f);
    ASSERT_NE(pRed, nullptr);
    ASSERT_NE(pHalf, nullptr);
    // AddEffect puts the newest effect at the head, while drawing goes from tail to head. Red,
    // added first, is therefore also drawn first.
    ASSERT_EQ(queue.GetActive().GetHead()->value, pHalf);

    // With both off the chain has no step, so the final set must be the camera's picture itself
    // and not a copy of it.
    pRed->SetEnabled(false);
    pHalf->SetEnabled(false);
    queue.Render();
    ASSERT_EQ(queue.GetFinalTargets().GetTargetCount(), 1u);
    EXPECT_EQ(queue.GetFinalTargets().GetTarget(0), m_pCamera->GetTargets().GetTarget(0));

    pRed->SetEnabled(true);
    pHalf->SetEnabled(true);
    queue.Render();
    // Two steps bring the chain home: red reads the camera's texture and writes the other target,
    // half reads that one and writes the camera's. An odd number of steps would end in the other
    // texture.
    EXPECT_EQ(queue.GetFinalTargets().GetTarget(0), m_pCamera->GetTargets().GetTarget(0));
    const uint32_t rgb = CentreOf(queue.GetFinalTargets().GetTarget(0));
    // 0.8 is 204 of 255; red keeps that in its channel and clears green and blue, then half makes
    // it 102. The margin of 3 allows for rounding in 8-bit targets.
    EXPECT_NEAR(int(Channel(rgb, 16)), 102, 3) << std::hex << rgb << ": red kept, then halved";
    EXPECT_LE(Channel(rgb, 8), 3u);
    EXPECT_LE(Channel(rgb, 0), 3u);
    EXPECT_EQ(queue.GetRunningTargets(), &queue.GetFinalTargets());
}

// Activation order, removal of the front node only, the switch and the
// lens water, refused runs and a timed run that ends at its duration.
TEST_F(PostEffectQueueGlTest, TheActiveListFollowsItsOperations)
{
    PostEffectQueue& queue = QueueOnCamera(64, 64, float4{0, 0, 0, 1});
    // Adding the same name twice makes two nodes for it. With the lens water that gives three, and
    // one RemoveEffect call takes away just one of them.
    queue.AddEffect("red", 0.3f);
    queue.AddEffect("red", 0.4f);
    EXPECT_EQ(queue.GetActive().GetSize(), 3u);
    queue.RemoveEffect("red");
    EXPECT_EQ(queue.GetActive().GetSize(), 2u);
    EXPECT_TRUE(queue.HasEffect("red"));
    EXPECT_EQ(queue.AddEffect("nothing", 1.0f), nullptr);

    // Switching off drops the remaining red node but keeps the lens water, enabled and at full
    // intensity.
    queue.SetEnabled(false);
    ASSERT_EQ(queue.GetActive().GetSize(), 1u);
    PostEffect* pTrickle = queue.GetActive().GetHead()->value;
    EXPECT_EQ(pTrickle->m_sName, StringA("water_trickle"));
    EXPECT_TRUE(pTrickle->IsEnabled());
    EXPECT_FLOAT_EQ(pTrickle->m_fIntensity, 1.0f);

    typedModifier<float> curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(1.0f, 1.0f);
    typedModifier<float> broken = curve;
    // A curve with a NaN value is refused, and so is a NaN duration below. A NaN compares false
    // with everything, so an end time built from one would never be reached.
    broken.m_keys[1].value = NAN;
    EXPECT_EQ(queue.AddEffectWithCurve("timed", broken, 2.0f), nullptr);
    EXPECT_EQ(queue.AddEffectWithCurve("timed", curve, NAN), nullptr);
    // A run starts at the game time at which it is added: here 100, so with a duration of 2 it
    // ends at 102.
    CurrentFrame().fGameTime = 100.0f;
    PostEffect* pTimed = queue.AddEffectWithCurve("timed", curve, 2.0f);
    ASSERT_NE(pTimed, nullptr);
    // Effects with a curve join at the tail, unlike those from AddEffect, so they are drawn before
    // what is already listed.
    EXPECT_EQ(queue.GetActive().GetTail()->value, pTimed);
    // Changed from white so that the check after the loop can tell whether the end of the run puts
    // the colour back.
    pTimed->m_vcColor = float3{0.2f, 0.2f, 0.2f};
    // 101.99 is still inside the run and 102.0 is not: the end time itself already counts as
    // finished.
    for (const auto& [t, present] : {std::pair{101.0f, true}, std::pair{101.99f, true}, std::pair{102.0f, false}}) {
        CurrentFrame().fGameTime = t;
        queue.Update();
        EXPECT_EQ(queue.HasEffect("timed"), present) << t;
    }
    // The pointer is still good after the run, since ending it takes a node out of the active list
    // and leaves the loaded effect in place.
    EXPECT_EQ(pTimed->m_vcColor, (float3{1, 1, 1}));
    EXPECT_EQ(queue.GetActive().GetSize(), 1u) << "one finished run removes one node";
    // Run again: the handler made at load still removes exactly one node.
    queue.AddEffectWithCurve("timed", curve, 0.5f);
    queue.AddEffectWithCurve("timed", curve, 0.5f);
    // The clock stood at 102 when both runs were added, so they end at 102.5. One update at 103
    // must clear the name completely and still spare the lens water, the one node left.
    CurrentFrame().fGameTime = 103.0f;
    queue.Update();
    EXPECT_FALSE(queue.HasEffect("timed"));
    EXPECT_EQ(queue.GetActive().GetSize(), 1u);
}

// The camera's own per-frame update steps its queue: a script's timed run
// takes its curve's intensity and ends at its duration with nothing else
// stepping it.
TEST_F(PostEffectQueueGlTest, TheCamerasUpdateStepsItsTimedRuns)
{
    PostEffectQueue& queue = QueueOnCamera(64, 64, float4{0, 0, 0, 1});
    typedModifier<float> curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(1.0f, 1.0f);
    CurrentFrame().fGameTime = 10.0f;
    PostEffect* pTimed = queue.AddEffectWithCurve("timed", curve, 2.0f);
    ASSERT_NE(pTimed, nullptr);
    CurrentFrame().fGameTime = 11.0f;
    EXPECT_FALSE(m_pCamera->Update());
    // The run began at 10 and lasts 2, so at 11 it is at 0.5 of its length. The curve is read at
    // that fraction, giving 0.5; read at the elapsed second it would give 1.
    EXPECT_NEAR(pTimed->m_fIntensity, 0.5f, 1e-3f) << "half-way along the curve";
    CurrentFrame().fGameTime = 12.0f;
    m_pCamera->Update();
    EXPECT_FALSE(queue.HasEffect("timed")) << "the run ends at its duration";
}

// Targets of -4 follow the camera's picture; a SELF target is made again
// when the picture changes, other targets keep theirs; enabling twice
// creates once.
TEST_F(PostEffectQueueGlTest, TargetsFollowTheCamerasPicture)
{
    PostEffectQueue& queue = QueueOnCamera(1024, 768, float4{0, 0, 0, 1});
    PostEffect* pSized = queue.AddEffect("sized", 1.0f);
    ASSERT_NE(pSized, nullptr);
    // An effect's targets are looked at after enabling, the step that makes sure they exist.
    pSized->SetEnabled(true);
    ASSERT_EQ(pSized->m_aTargets.GetSize(), 2u);
    // A missing texture stops at the && and fails the check without being dereferenced.
    const auto sizeOf = [](const PostEffect::RenderTarget& target) {
        API3DLevelDesc desc;
        EXPECT_TRUE(target.m_pTexture && target.m_pTexture->GetDesc(desc));
        return std::pair{desc.Width, desc.Height};
    };
    // Both targets are a quarter of the picture each way: 1024 by 768 gives 256 by 192.
    EXPECT_EQ(sizeOf(pSized->m_aTargets[0]), (std::pair{256u, 192u}));
    EXPECT_EQ(sizeOf(pSized->m_aTargets[1]), (std::pair{256u, 192u}));
    // Holding a reference keeps this texture alive, so a newly made one cannot get the same
    // address and pass the comparisons below by chance.
    const RefPtr<API3DBaseTexture> pFixed = pSized->m_aTargets[1].m_pTexture;
    pSized->SetEnabled(false);
    pSized->SetEnabled(true);
    EXPECT_EQ(pSized->m_aTargets[1].m_pTexture, pFixed) << "created once";
    // No Render follows: setting the new picture must by itself remake the SELF target, at a
    // quarter of 1280 by 720. The other target keeps the very same texture, hence its old size.
    m_pCamera->SetRenderTargets(RenderTargetSet(Target(1280, 720, float4{}), RefPtr<API3DSurface>(), -1));
    EXPECT_EQ(sizeOf(pSized->m_aTargets[0]), (std::pair{320u, 180u})) << "SELF";
    EXPECT_EQ(pSized->m_aTargets[1].m_pTexture, pFixed) << "R32F keeps its texture";
}

namespace {

// Names an effect was given values and textures under, in order.
class RecordingEffect : public testsupport::NullEffect {
public:
    RecordingEffect() : NullEffect(StringA("recording"), nullptr) {}
    API3DHANDLE GetParameterByName(const StringA& sName, API3DHANDLE) override
    {
        // The handle is the position in m_handles counted from 1, so the first name gets 1 and is
        // found at index 0. Asking again for a name adds another entry, and older handles stay
        // valid.
        m_handles.push_back(sName.c_str());
        return API3DHANDLE{m_handles.size(), API3DHANDLE::DX9};
    }
    // Values set by name and textures set by handle go into one list, so their order relative to
    // each other can be checked.
    void SetValueByName(const char* pszName, const void*, uint32_t) override { set.push_back(pszName); }
    void SetTextureParameter(API3DHANDLE h, API3DBaseTexture*) override
    {
        if (h.IsValid() && h.value <= m_handles.size())
            set.push_back(m_handles[h.value - 1]);
    }
    // Keeps the first float of the values alone, which is enough to tell one noise offset from
    // another.
    void SetValue(API3DHANDLE, const void* pValues, uint32_t, uint32_t, int32_t) override
    {
        values.push_back(*static_cast<const float*>(pValues));
    }
    void ApplySemanticValues(const SemanticValues&) override { ++nApplied; }

    std::vector<std::string> set;
    std::vector<float> values;
    int nApplied = 0;

private:
    std::vector<std::string> m_handles;
};

using PostEffectPassGlTest = PostEffectQueueGlTest;

// One input sets only the source's variables, three also those of inputs 1
// and 2; no input draws nothing and says so once; the meshes kind without
// elements draws nothing and leaves "elementsDataPP" alone.
TEST_F(PostEffectPassGlTest, InputsBindTheirVariablesAndEmptyListsDrawNothing)
{
    const RefPtr<API3DBaseTexture> pA = Target(8, 4, float4{}), pB = Target(4, 4, float4{}), pC = Target(2, 2, float4{});
    // The lists are compared in order: variables of inputs 1 and 2 come before those of the
    // source. The meshes case expects bDrawn although it has no elements, for an empty list still
    // counts as a handled pass.
    const struct {
        std::vector<RefPtr<API3DBaseTexture>> inputs;
        uint32_t nKind;
        std::vector<std::string> set;
        bool bDrawn;
    } cases[] = {
        {{pA}, PostEffect::KIND_QUAD, {"sourceTexture", "sourceTextureSize"}, true},
        {{pA, pB, pC},
         PostEffect::KIND_QUAD,
         {"advanceTexture1", "advanceTexture1Size", "advanceTexture2", "advanceTexture2Size", "sourceTexture",
          "sourceTextureSize"},
         true},
        {{}, PostEffect::KIND_QUAD, {}, false},
        {{pA}, PostEffect::KIND_MESHES, {"sourceTexture", "sourceTextureSize"}, true},
    };
    CSceneObject mesh;
    mesh.m_aSubsets.AddNew();
    for (const auto& c : cases) {
        // Effect and pass are new for each case, so handles or a "said once" mark from one case
        // cannot affect the next.
        RecordingEffect effect;
        PostProcessing::PostEffectPass pass;
        ARRAY<RefPtr<API3DBaseTexture>> inputs;
        for (const RefPtr<API3DBaseTexture>& p : c.inputs)
            inputs.Add(p);
        const ARRAY<PostEffectElement> noElements;
        // The second run uses the same pass, which is what shows that the message is not repeated.
        // Clearing the names leaves that run's list for the comparison, while the handle table
        // stays so that handles from the first run still resolve.
        for (int i = 0; i < 2; ++i) {
            effect.set.clear();
            PostProcessing::DrawPostEffectPass(effect, pass, c.nKind, inputs, &mesh, noElements, float4{});
        }
        EXPECT_EQ(effect.set, c.set) << c.inputs.size() << " inputs, kind " << c.nKind;
        EXPECT_EQ(pass.m_bDrawn, c.bDrawn);
        // The semantic values are applied once a quad is really going to be drawn; a pass without
        // inputs or without elements must not reach that step.
        EXPECT_EQ(effect.nApplied > 0, c.nKind == PostEffect::KIND_QUAD && c.bDrawn);
    }
    const auto& lines = m_log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("no inputs") != std::string::npos; }),
              1) << "one line for the pass";
}

// The noise offset runs through its six values and starts again.
TEST(PostEffectNoise, OffsetsRepeatEverySixApplications)
{
    PostProcessing::PostEffectSemanticNoiseOffset noise;
    RecordingEffect effect;
    // Thirteen applications make two full rounds of six and the first step of a third. The
    // position lives in the noise object, so the same one must be used throughout.
    for (int i = 0; i < 13; ++i)
        noise.Apply(effect, API3DHANDLE{1, API3DHANDLE::DX9}, nullptr, 0, 0);
    ASSERT_EQ(effect.values.size(), 13u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(effect.values[i + 6], effect.values[i]) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(effect.values[i], effect.values[j]) << i << " " << j;
    }
    EXPECT_EQ(effect.values[12], effect.values[0]);
}

// The shipped two-pass lens glow: the picture's bright part, in a target of
// half the size, added back to the picture.
TEST_F(PostEffectQueueGlTest, TheTwoPassGlowAddsThePicturesBrightPart)
{
    const char* pszDir = std::getenv("KORVANE_TEST_DATA");
    // Climbs from the test data folder to the game data that ships, so the test covers the real
    // description and not a copy.
    std::ifstream in(std::string(pszDir ? pszDir : "") + "/../../../gamedata/ENVIRONMENTS/PostEffects/lens_glow.xml");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    // The description has to be in the folder before AddEffect asks for it by name.
    m_data->Write("ENVIRONMENTS/PostEffects/lens_glow.xml", text.str());
    PostEffectQueue& queue = QueueOnCamera(64, 64, float4{0.6f, 0.3f, 0.1f, 1.0f});
    queue.GetLoadedEffect("water_trickle")->SetEnabled(false);
    PostEffect* pGlow = queue.AddEffect("lens_glow", 1.0f);
    ASSERT_NE(pGlow, nullptr);
    ASSERT_EQ(pGlow->m_aPasses.GetSize(), 2u);
    pGlow->SetEnabled(true);
    queue.Render();
    EXPECT_TRUE(pGlow->m_aPasses[0].m_bDrawn && pGlow->m_aPasses[1].m_bDrawn);
    const uint32_t rgb = CentreOf(queue.GetFinalTargets().GetTarget(0));
    // Red 0.6 gains 0.2 and becomes 0.8, which is 204. Green 0.3 and blue 0.1 have no bright part,
    // so they stay at about 77 and 26.
    EXPECT_NEAR(int(Channel(rgb, 16)), 204, 3) << std::hex << rgb << ": 0.6 and its bright 0.2";
    EXPECT_NEAR(int(Channel(rgb, 8)), 77, 3);
    EXPECT_NEAR(int(Channel(rgb, 0)), 26, 3);
}

} // namespace
