#include "Dx9ApiFixture.h"
#include "GameDataFolder.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "view/PostEffectQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using PostProcessing::PostEffect;

namespace {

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
        m_pCamera.reset();
        CameraPostEffects::SetMaker(nullptr);
        m_data.reset();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }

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
        auto* pQueue = dynamic_cast<PostEffectQueue*>(m_pCamera->GetPostEffects());
        EXPECT_NE(pQueue, nullptr);
        return *pQueue;
    }
    // The texture's centre as 0xRRGGBB, drawn to the back buffer and read.
    uint32_t CentreOf(const RefPtr<API3DBaseTexture>& pTexture)
    {
        m_pApi->RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
        m_pApi->BeginScene();
        m_pApi->DrawTextureFullScreen(pTexture.Get());
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown.PixelRgb(32, 32);
    }

    testsupport::LogCapture m_log;
    std::optional<testsupport::GameDataFolder> m_data;
    std::unique_ptr<CCamera> m_pCamera;
};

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
    queue.GetLoadedEffect("water_trickle")->SetEnabled(false);
    PostEffect* pRed = queue.AddEffect("red", 1.0f);
    PostEffect* pHalf = queue.AddEffect("half", 1.0f);
    ASSERT_NE(pRed, nullptr);
    ASSERT_NE(pHalf, nullptr);
    ASSERT_EQ(queue.GetActive().GetHead()->value, pHalf);

    pRed->SetEnabled(false);
    pHalf->SetEnabled(false);
    queue.Render();
    ASSERT_EQ(queue.GetFinalTargets().GetTargetCount(), 1u);
    EXPECT_EQ(queue.GetFinalTargets().GetTarget(0), m_pCamera->GetTargets().GetTarget(0));

    pRed->SetEnabled(true);
    pHalf->SetEnabled(true);
    queue.Render();
    EXPECT_EQ(queue.GetFinalTargets().GetTarget(0), m_pCamera->GetTargets().GetTarget(0));
    const uint32_t rgb = CentreOf(queue.GetFinalTargets().GetTarget(0));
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
    queue.AddEffect("red", 0.3f);
    queue.AddEffect("red", 0.4f);
    EXPECT_EQ(queue.GetActive().GetSize(), 3u);
    queue.RemoveEffect("red");
    EXPECT_EQ(queue.GetActive().GetSize(), 2u);
    EXPECT_TRUE(queue.HasEffect("red"));
    EXPECT_EQ(queue.AddEffect("nothing", 1.0f), nullptr);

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
    broken.m_keys[1].value = NAN;
    EXPECT_EQ(queue.AddEffectWithCurve("timed", broken, 2.0f), nullptr);
    EXPECT_EQ(queue.AddEffectWithCurve("timed", curve, NAN), nullptr);
    CurrentFrame().fGameTime = 100.0f;
    PostEffect* pTimed = queue.AddEffectWithCurve("timed", curve, 2.0f);
    ASSERT_NE(pTimed, nullptr);
    EXPECT_EQ(queue.GetActive().GetTail()->value, pTimed);
    pTimed->m_vcColor = float3{0.2f, 0.2f, 0.2f};
    for (const auto& [t, present] : {std::pair{101.0f, true}, std::pair{101.99f, true}, std::pair{102.0f, false}}) {
        CurrentFrame().fGameTime = t;
        queue.Update();
        EXPECT_EQ(queue.HasEffect("timed"), present) << t;
    }
    EXPECT_EQ(pTimed->m_vcColor, (float3{1, 1, 1}));
    EXPECT_EQ(queue.GetActive().GetSize(), 1u) << "one finished run removes one node";
    // Run again: the handler made at load still removes exactly one node.
    queue.AddEffectWithCurve("timed", curve, 0.5f);
    queue.AddEffectWithCurve("timed", curve, 0.5f);
    CurrentFrame().fGameTime = 103.0f;
    queue.Update();
    EXPECT_FALSE(queue.HasEffect("timed"));
    EXPECT_EQ(queue.GetActive().GetSize(), 1u);
}

// Targets of -4 follow the camera's picture; a SELF target is made again
// when the picture changes, other targets keep theirs; enabling twice
// creates once.
TEST_F(PostEffectQueueGlTest, TargetsFollowTheCamerasPicture)
{
    PostEffectQueue& queue = QueueOnCamera(1024, 768, float4{0, 0, 0, 1});
    PostEffect* pSized = queue.AddEffect("sized", 1.0f);
    ASSERT_NE(pSized, nullptr);
    pSized->SetEnabled(true);
    ASSERT_EQ(pSized->m_aTargets.GetSize(), 2u);
    const auto sizeOf = [](const PostEffect::RenderTarget& target) {
        API3DLevelDesc desc;
        EXPECT_TRUE(target.m_pTexture && target.m_pTexture->GetDesc(desc));
        return std::pair{desc.Width, desc.Height};
    };
    EXPECT_EQ(sizeOf(pSized->m_aTargets[0]), (std::pair{256u, 192u}));
    EXPECT_EQ(sizeOf(pSized->m_aTargets[1]), (std::pair{256u, 192u}));
    const RefPtr<API3DBaseTexture> pFixed = pSized->m_aTargets[1].m_pTexture;
    pSized->SetEnabled(false);
    pSized->SetEnabled(true);
    EXPECT_EQ(pSized->m_aTargets[1].m_pTexture, pFixed) << "created once";
    m_pCamera->SetRenderTargets(RenderTargetSet(Target(1280, 720, float4{}), RefPtr<API3DSurface>(), -1));
    EXPECT_EQ(sizeOf(pSized->m_aTargets[0]), (std::pair{320u, 180u})) << "SELF";
    EXPECT_EQ(pSized->m_aTargets[1].m_pTexture, pFixed) << "R32F keeps its texture";
}
