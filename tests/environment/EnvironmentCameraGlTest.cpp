// What an environment switches on the camera of its root: the post-effect
// list on the camera's queue (started by the PostProcessing bit, stopped by
// every release, forced by the menus' switches) and the camera's shadow pass
// by the Shadows bit and the launcher's shadow switch.
#include "EnvironmentFixture.h"
#include "environment/EnvironmentServices.h"

#include "view/CCamera.h"
#include "world/CRootObject.h"
#include "view/CShadowMap.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"
#include "platform/window/Dxut.h"
#include "render/TextureLoadParams.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using environmenttest::EnvironmentGl;

constexpr uint32_t kPostProcessing = CEnvironmentObject::PostProcessing;
constexpr uint32_t kShadows = CEnvironmentObject::Shadows;

// An environment of the behaviour bits whose list holds the entries given
// as (name, enabled, intensity).
std::string EnvironmentText(uint32_t dwBehaviour, const std::vector<std::tuple<const char*, bool, float>>& entries)
{
    std::ostringstream list;
    for (const auto& [pszName, bEnabled, fIntensity] : entries)
        list << "<post_effect><name>" << pszName << "</name><enabled val=\"" << (bEnabled ? 1 : 0)
             << "\" /><intensity val=\"" << fIntensity << "\" /></post_effect>";
    std::ostringstream text;
    text << "<?xml version=\"1.0\"?>\n<root><dx9c><behaviour val=\"" << dwBehaviour
         << "\" /><post_processing>" << list.str() << "</post_processing></dx9c></root>\n";
    return text.str();
}

class EnvironmentCameraGl : public EnvironmentGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        // The menus' effect is the one the game ships.
        ASSERT_TRUE(std::filesystem::exists(EnvironmentFile("PostEffects/old_tv.xml")));
        PostEffectQueue::Register();
        CShadowMap::Register();
        m_pSettings->image_quality = 1;
        m_pCamera = std::make_unique<CCamera>(1);
        CurrentFrame().pCamera = m_pCamera.get();
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        m_pCamera.reset();
        CameraShadowMap::SetMaker(nullptr);
        CameraPostEffects::SetMaker(nullptr);
        EnvironmentGl::TearDown();
    }

    PostEffectQueue* Queue() const { return dynamic_cast<PostEffectQueue*>(m_pCamera->GetPostEffects()); }
    // Whether the queue runs the effect of that name switched on.
    bool Playing(const char* pszName) const
    {
        const PostEffectQueue* pQueue = Queue();
        const PostProcessing::PostEffect* pEffect = pQueue ? pQueue->FindEffect(pszName) : nullptr;
        return pEffect && pEffect->IsEnabled();
    }
    uint32_t CountActive(const char* pszName) const
    {
        uint32_t n = 0;
        if (const PostEffectQueue* pQueue = Queue())
            for (const PostProcessing::PostEffect* pEffect : pQueue->GetActive())
                n += pEffect->m_sName == pszName;
        return n;
    }

    // Gives the camera a picture of one colour, as a scene drawn into it.
    void PaintCameraPicture(const float4& colour)
    {
        TextureLoadParams params;
        params.Width = 64;
        params.Height = 64;
        params.MipLevels = 1;
        params.Format = 21;
        params.AccessClass = 0x52200000;
        params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
        RefPtr<API3DBaseTexture> pTexture;
        m_pApi->CreateTextureDesc(pTexture, params);
        ASSERT_TRUE(pTexture);
        m_pApi->ClearTexture(pTexture.Get(), &colour, nullptr);
        m_pCamera->SetRenderTargets(RenderTargetSet(pTexture, RefPtr<API3DSurface>(), -1));
    }
    // The centre of what the camera's post effects leave, as 0xRRGGBB: its
    // queue's final picture shown on the back buffer and read back.
    uint32_t ShownCentre() { return Shown().PixelRgb(32, 32); }
    dxut::BmpImage Shown()
    {
        PostEffectQueue* pQueue = Queue();
        EXPECT_NE(pQueue, nullptr);
        if (!pQueue)
            return {};
        pQueue->Render();
        const RenderTargetSet* pShown = pQueue->GetRunningTargets();
        const RefPtr<API3DBaseTexture> pPicture = pShown ? pShown->GetTarget(0) : m_pCamera->GetTargets().GetTarget(0);
        m_pApi->RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
        m_pApi->BeginScene();
        m_pApi->DrawTextureFullScreen(pPicture.Get());
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }

    std::unique_ptr<CCamera> m_pCamera;
};

} // namespace

// The PostProcessing bit starts the list on the current camera: every known
// entry queued (twice when named twice), the enabled ones playing with their
// intensity, unknown names passed over. Without the bit the queue stays off,
// so that scripts start nothing on it.
TEST_F(EnvironmentCameraGl, ThePostProcessingBitStartsTheListOnTheCamera)
{
    const std::vector<std::tuple<const char*, bool, float>> entries = {
        {"lens_glow", true, 0.25f}, {"old_tv", false, 1.0f}, {"no_such_effect", true, 1.0f}, {"old_tv", false, 1.0f}};
    WriteEnvironment("Post.xml", EnvironmentText(kPostProcessing, entries));
    auto pEnvironment = Load("Post.xml");
    ASSERT_NE(Queue(), nullptr);
    EXPECT_TRUE(Queue()->IsEnabled());
    EXPECT_TRUE(m_pCamera->ArePostEffectsEnabled());
    EXPECT_TRUE(pEnvironment->m_postEffects.IsStarted());
    EXPECT_TRUE(Playing("lens_glow"));
    EXPECT_FLOAT_EQ(Queue()->FindEffect("lens_glow")->m_fIntensity, 0.25f);
    EXPECT_FALSE(Playing("old_tv")) << "queued, not switched on";
    EXPECT_EQ(CountActive("old_tv"), 2u);
    EXPECT_FALSE(Queue()->HasEffect("no_such_effect"));

    // A release switches the queue off and drops what ran.
    pEnvironment->ReleaseResources();
    EXPECT_FALSE(m_pCamera->ArePostEffectsEnabled());
    EXPECT_FALSE(pEnvironment->m_postEffects.IsStarted());
    EXPECT_TRUE(Queue()->GetActive().IsEmpty());

    WriteEnvironment("Plain.xml", EnvironmentText(0, entries));
    auto pPlain = Load("Plain.xml");
    EXPECT_FALSE(m_pCamera->ArePostEffectsEnabled());
    EXPECT_FALSE(pPlain->m_postEffects.IsStarted());
    EXPECT_FALSE(Playing("lens_glow"));
}

// A listed effect changes what the camera shows: the shipped old television
// switched on in the list turns the camera's orange picture grey; listed
// but off, the picture passes unchanged.
TEST_F(EnvironmentCameraGl, AnEnabledListedEffectChangesTheCamerasPicture)
{
    for (const bool bEnabled : {true, false}) {
        SCOPED_TRACE(bEnabled);
        ASSERT_NO_FATAL_FAILURE(PaintCameraPicture(float4{0.6f, 0.3f, 0.1f, 1.0f}));
        WriteEnvironment("Tv.xml", EnvironmentText(kPostProcessing, {{"old_tv", bEnabled, 1.0f}}));
        auto pEnvironment = Load("Tv.xml");
        ASSERT_EQ(Playing("old_tv"), bEnabled);
        const uint32_t rgb = ShownCentre();
        const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
        if (bEnabled) {
            // Grey of the picture's brightness (0.37), on a bright or a dark scan line.
            EXPECT_NEAR(r, g, 2) << std::hex << rgb;
            EXPECT_NEAR(g, b, 2) << std::hex << rgb;
            EXPECT_TRUE(std::abs(g - 94) <= 3 || std::abs(g - 71) <= 3) << std::hex << rgb;
        } else {
            EXPECT_NEAR(r, 153, 3) << std::hex << rgb;
            EXPECT_NEAR(g, 77, 3) << std::hex << rgb;
            EXPECT_NEAR(b, 26, 3) << std::hex << rgb;
        }
        pEnvironment->ReleaseResources();
    }
}

// The old television never shows black: over a black picture its snow
// lights every pixel a dim grey of many levels, every other row darker and
// the corners darker than the middle; listed but off, the black stays.
TEST_F(EnvironmentCameraGl, OverABlackPictureTheOldTelevisionShowsSnowOnScanLines)
{
    for (const bool bEnabled : {true, false}) {
        SCOPED_TRACE(bEnabled);
        ASSERT_NO_FATAL_FAILURE(PaintCameraPicture(float4{0.0f, 0.0f, 0.0f, 1.0f}));
        WriteEnvironment("Tv.xml", EnvironmentText(kPostProcessing, {{"old_tv", bEnabled, 1.0f}}));
        auto pEnvironment = Load("Tv.xml");
        const dxut::BmpImage shown = Shown();
        ASSERT_EQ(shown.width, 64);
        int nLit = 0, nGrey = 0;
        std::set<int> levels;
        double rows[2] = {0.0, 0.0}, middle = 0.0, corners = 0.0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const uint32_t rgb = shown.PixelRgb(x, y);
                const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
                nLit += rgb != 0;
                nGrey += std::abs(r - g) <= 1 && std::abs(g - b) <= 1;
                levels.insert(g);
                rows[y & 1] += g;
                const bool bMiddle = std::abs(x - 32) < 8 && std::abs(y - 32) < 8;
                const bool bCorner = (x < 8 || x >= 56) && (y < 8 || y >= 56);
                middle += bMiddle ? g : 0;
                corners += bCorner ? g : 0;
            }
        EXPECT_EQ(nGrey, 64 * 64);
        if (bEnabled) {
            EXPECT_EQ(nLit, 64 * 64);
            EXPECT_GE(levels.size(), 20u);
            EXPECT_LT(std::min(rows[0], rows[1]), 0.85 * std::max(rows[0], rows[1]));
            EXPECT_LT(corners, 0.85 * middle) << "both over 4 x 64 pixels";
        } else {
            EXPECT_EQ(nLit, 0);
        }
        pEnvironment->ReleaseResources();
    }
}

// The menus' switches: the old television plays whatever its entry says;
// the other enabled entries join it only with the PostProcessing bit. The
// restore goes back to the list as the bit has it.
TEST_F(EnvironmentCameraGl, TheMenusSwitchTheOldTelevisionOnAndBack)
{
    const std::vector<std::tuple<const char*, bool, float>> entries = {{"lens_glow", true, 1.0f},
                                                                       {"old_tv", false, 1.0f}};
    // The client hears that the environment's own effects are back.
    struct StateRecorder final : EnvironmentServices {
        void SetPostEffectState(int nState) override { states.push_back(nState); }
        std::vector<int> states;
    } recorder;
    EnvironmentServices::Set(&recorder);
    for (const uint32_t dwBehaviour : {kPostProcessing, 0u}) {
        SCOPED_TRACE(dwBehaviour);
        WriteEnvironment("Menu.xml", EnvironmentText(dwBehaviour, entries));
        auto pEnvironment = Load("Menu.xml");
        const bool bBit = dwBehaviour != 0;

        pEnvironment->PlayOldTvEffect();
        EXPECT_TRUE(m_pCamera->ArePostEffectsEnabled());
        EXPECT_TRUE(Playing("old_tv"));
        EXPECT_EQ(Playing("lens_glow"), bBit);

        EXPECT_TRUE(recorder.states.empty());
        pEnvironment->RestorePostEffects();
        EXPECT_EQ(recorder.states, std::vector<int>{EnvironmentServices::kPostEffectsRestored});
        recorder.states.clear();
        EXPECT_FALSE(Playing("old_tv"));
        EXPECT_EQ(Playing("lens_glow"), bBit);
        EXPECT_EQ(m_pCamera->ArePostEffectsEnabled(), bBit);
        EXPECT_EQ(pEnvironment->m_postEffects.IsStarted(), bBit);
    }
    EnvironmentServices::Set(nullptr);
}

// The list is part of the description: saved into the renderer's child and
// read back as it was.
TEST_F(EnvironmentCameraGl, TheListIsSavedWithTheDescription)
{
    WriteEnvironment("Saved.xml", EnvironmentText(0, {{"lens_glow", true, 0.5f}, {"old_tv", false, 2.0f}}));
    auto pEnvironment = Load("Saved.xml");
    pEnvironment->m_postEffects.post_effect[1].intensity = 3.0f;
    pEnvironment->SaveDefault();
    auto pReloaded = Load("Saved.xml");
    const ARRAY<CEnvironmentObject::PP::PPEffect>& list = pReloaded->m_postEffects.post_effect;
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list[0].name, "lens_glow");
    EXPECT_TRUE(list[0].enabled);
    EXPECT_FLOAT_EQ(list[0].intensity, 0.5f);
    EXPECT_EQ(list[1].name, "old_tv");
    EXPECT_FALSE(list[1].enabled);
    EXPECT_FLOAT_EQ(list[1].intensity, 3.0f);
}

// The camera's shadow pass follows the Shadows bit while the launcher allows
// shadows; with them disallowed, or a quality of 0, the camera has none.
TEST_F(EnvironmentCameraGl, TheShadowsBitSwitchesTheCamerasShadowPass)
{
    const struct {
        uint32_t dwBehaviour;
        bool bLauncherShadows;
        uint32_t nQuality;
        bool bShadowMap;
        uint32_t nSize;
    } cases[] = {
        {kShadows, true, 1, true, 1024}, {kShadows, true, 2, true, 2048}, {0, true, 1, false, 0},
        {kShadows, false, 1, false, 0},  {kShadows, true, 0, false, 0},
    };
    WriteEnvironment("Shadows.xml", EnvironmentText(kShadows, {}));
    WriteEnvironment("Sunless.xml", EnvironmentText(0, {}));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dwBehaviour << " " << c.bLauncherShadows << " " << c.nQuality);
        // At quality 1 the camera holds a map from before, which must go
        // when the environment turns shadows off.
        m_pCamera->EnableShadows(false);
        m_pSettings->image_quality = c.nQuality;
        if (c.nQuality == 1)
            m_pCamera->EnableShadows(true);
        m_pSettings->shadowsEnabled = c.bLauncherShadows;
        auto pEnvironment = Load(c.dwBehaviour ? "Shadows.xml" : "Sunless.xml");
        auto* pMap = dynamic_cast<CShadowMap*>(m_pCamera->GetShadowMap());
        EXPECT_EQ(pMap != nullptr, c.bShadowMap);
        if (pMap)
            EXPECT_EQ(pMap->m_nSize, c.nSize);
    }
}

// Another root's camera is not the environment's to switch: bound to a root
// that is not its own, the environment leaves the camera alone.
TEST_F(EnvironmentCameraGl, OnlyTheCameraOfItsOwnRootIsSwitched)
{
    WriteEnvironment("Both.xml", EnvironmentText(kShadows | kPostProcessing, {{"lens_glow", true, 1.0f}}));
    auto pEnvironment = std::make_unique<CEnvironmentObject>();
    CRootObject* pOwnRoot = new CRootObject();
    pEnvironment->SetRootObject(pOwnRoot);
    XmlDocument doc(StringA("/ENVIRONMENTS/Both.xml"), false);
    pEnvironment->LoadXml(doc);
    EXPECT_EQ(m_pCamera->GetShadowMap(), nullptr);
    EXPECT_EQ(m_pCamera->GetPostEffects(), nullptr);
    pEnvironment->SetRootObject(nullptr);
    pEnvironment.reset();
    pOwnRoot->Release();
}
