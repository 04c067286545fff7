// The cloud layer and its shadows on the real drawing path with the shipped
// ocean: cloud pixels against the sky, the nearer of two clouds on top, the
// sea darker under a cloud with shadows on than off, the sunlight query
// under a cloud, the land and a lit object darker under a cloud too, and the
// shader-constant providers' sending and the item each draw looks under.
#include "AllocationCounter.h"
#include "BoundSceneGl.h"
#include "NullEffect.h"

#include "../view/CameraFixture.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include "environment/CloudObject.h"
#include "environment/CloudShadow.h"
#include "environment/CloudShadowProviders.h"
#include "environment/LandObject.h"
#include "render/API3DMaterial.h"
#include "render/SemanticValues.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "world/CGameObject.h"

#include "LandPieceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using environmenttest::BoundSceneGl;

int Channel(uint32_t c, int shift)
{
    return int(c >> shift) & 0xFF;
}

int Brightness(uint32_t c)
{
    return Channel(c, 16) + Channel(c, 8) + Channel(c, 0);
}

// Counts the values an effect is sent.
class CountingEffect : public testsupport::NullEffect {
public:
    CountingEffect() : NullEffect(StringA("counting"), nullptr) {}
    void SetValue(API3DHANDLE, const void* pValues, uint32_t count, uint32_t, int32_t) override
    {
        ++nSent;
        const auto* p = static_cast<const float*>(pValues);
        last.assign(p, p + count);
    }
    void SetTextureParameter(API3DHANDLE, API3DBaseTexture*) override { ++nTextures; }
    int nSent = 0;
    int nTextures = 0;
    std::vector<float> last;
};

// A sky with a cloud layer over it (or the shipped ocean) drawn through a
// main camera of a bound root.
class CloudGl : public BoundSceneGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BoundSceneGl::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
    }
    void TearDown() override
    {
        ClearLevelKinds();
        CurrentFrame().pEnvironment = nullptr;
        BoundSceneGl::TearDown();
    }
    void Use(std::unique_ptr<CEnvironmentObject> pEnvironment)
    {
        BindScene(std::move(pEnvironment));
        CurrentFrame().pEnvironment = m_pEnvironment.get();
        m_pClouds = m_pEnvironment->GetClouds();
        m_pShadows = m_pEnvironment->GetCloudShadows();
    }
    // The shipped ocean with its described clouds switched on (bit 1024).
    void UseCloudyOcean()
    {
        std::string ocean = testsupport::readFile(EnvironmentFile("Ocean.xml"));
        // The environment's own bits (the sea surface's are few) gain the clouds.
        const std::string behaviour = "<behaviour val=\"";
        for (size_t at = ocean.find(behaviour); at != std::string::npos; at = ocean.find(behaviour, at + 1)) {
            const size_t value = at + behaviour.size();
            const size_t end = ocean.find('"', value);
            const unsigned bits = unsigned(std::stoul(ocean.substr(value, end - value)));
            if (bits > 0xFF)
                ocean.replace(value, end - value, std::to_string(bits | CEnvironmentObject::Clouds));
        }
        WriteEnvironment("CloudyOcean.xml", ocean);
        Use(Load("CloudyOcean.xml"));
    }
    // The day sky with a cloud layer and its shadows.
    void UseCloudySky()
    {
        const std::string body = "<behaviour val=\"1096\" /><sky></sky><clouds><height val=\"600\" />"
                                 "<num_clouds val=\"2\" /><num_particles val=\"600\" />"
                                 "<cloud_shadow_texture>Cloud_Shadow.dds</cloud_shadow_texture></clouds>"
                                 "<cloud_shadows><show_shadows val=\"1\" /><shadow_alpha val=\"1\" /></cloud_shadows>";
        WriteEnvironment("Clouds.xml", "<?xml version=\"1.0\"?>\n<root><dx9c>" + body + "</dx9c><dx10>" + body +
                                           "</dx10></root>\n");
        Use(Load("Clouds.xml"));
    }
    // The same sky and clouds over a land: one flat top 6 km across at
    // height 1.
    void UseCloudyLand()
    {
        XMesh piece;
        XLevel& main = *piece.m_aLevels.AddNew();
        main.m_sName = "MAIN";
        const float R = 3000.0f;
        main.m_aSubsets.Add(landtest::LandTriangles("TOP", {{-R, 1, -R, 0, 0}, {-R, 1, R, 0, 0}, {R, 1, -R, 0, 0},
                                                            {R, 1, -R, 0, 0}, {-R, 1, R, 0, 0}, {R, 1, R, 0, 0}}));
        piece.m_Bounds = AABB({-R, 1, -R}, {R, 1, R});
        m_dir.write("prog/gamedata/LAND/Gl/1.vq", "");
        ASSERT_TRUE(piece.SaveToFile(StringA((GameData() / "LAND/Gl/1.vq").string().c_str())));
        // Numbers a description leaves out read as zero: the land names its
        // fade distances and the strength of cloud shadows on it.
        const std::string body = "<behaviour val=\"1352\" /><sky></sky><land><subsets><mesh_name>LAND/Gl/1.vq"
                                 "</mesh_name></subsets><land_fade_near_dist val=\"14000\" />"
                                 "<land_fade_far_dist val=\"15000\" /><land_cloud_shadow_alpha val=\"1\" /></land>"
                                 "<clouds><height val=\"600\" />"
                                 "<num_clouds val=\"1\" /><num_particles val=\"300\" />"
                                 "<cloud_shadow_texture>Cloud_Shadow.dds</cloud_shadow_texture></clouds>"
                                 "<cloud_shadows><show_shadows val=\"1\" /><shadow_alpha val=\"1\" /></cloud_shadows>";
        WriteEnvironment("CloudyLand.xml", "<?xml version=\"1.0\"?>\n<root><dx9c>" + body + "</dx9c><dx10>" + body +
                                               "</dx10></root>\n");
        Use(Load("CloudyLand.xml"));
    }
    // A lit white deck 40 m across, one above the ground, standing at p.
    void PlaceLitDeck(const float3& p)
    {
        XMesh deck;
        XLevel& main = *deck.m_aLevels.AddNew();
        main.m_sName = "MAIN";
        const float R = 20.0f;
        // Both windings, so that it shows from either side.
        main.m_aSubsets.Add(landtest::LandTriangles("deck",
                                                    {{-R, 1, -R, 0, 0}, {-R, 1, R, 0, 0}, {R, 1, -R, 0, 0},
                                                     {R, 1, -R, 0, 0}, {-R, 1, R, 0, 0}, {R, 1, R, 0, 0},
                                                     {-R, 1, -R, 0, 0}, {R, 1, -R, 0, 0}, {-R, 1, R, 0, 0},
                                                     {R, 1, -R, 0, 0}, {R, 1, R, 0, 0}, {-R, 1, R, 0, 0}},
                                                    "lit"));
        deck.m_Bounds = AABB({-R, 1, -R}, {R, 1, R});
        m_dir.write("prog/gamedata/OBJECTS/Gl/deck.vq", "");
        const std::string path = (GameData() / "OBJECTS/Gl/deck.vq").string();
        ASSERT_TRUE(deck.SaveToFile(StringA(path.c_str())));
        CSceneObject* pMesh = GetSceneObject(path.c_str());
        ASSERT_NE(pMesh, nullptr);
        m_pThing = new CGameObject(pMesh);
        Place(p);
        m_pRoot->AttachChild(m_pThing);
    }
    void Place(const float3& p)
    {
        float4x3 m = float4x3::Identity();
        m.SetTranslation(p);
        m_pThing->SetLocalMatrix(m);
    }
    void Aim(const float3& vcEye, const float3& vcTarget)
    {
        m_pCamera->SetProjection(0.8f, Aspect(), 1.0f, 14000.0f);
        m_pCamera->SetLookAt(vcEye, vcTarget, {0, 1, 0});
        m_pCamera->SetOrigin({0, 0, 0});
    }
    dxut::BmpImage DrawFrame()
    {
        m_pEnvironment->Update(float4x3::Identity());
        m_pCamera->Render();
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        if (m_pThing) {
            m_pThing->Update(float4x3::Identity());
            m_pThing->AddToRenderCycle(*m_pCamera, 1, 0);
        }
        m_pCamera->DrawRenderList();
        m_pCamera->EndFrame();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    uint32_t PixelAt(const dxut::BmpImage& image, const float3& p) const
    {
        const auto [x, y] = viewtest::PixelOf(*m_pCamera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
        return image.PixelRgb(x, y);
    }
    // A fresh layer of n clouds in the given colour, lit evenly.
    void Regenerate(uint32_t nClouds, const float4& colour)
    {
        m_pClouds->num_clouds = nClouds;
        m_pClouds->num_particles = 300 * nClouds;
        m_pClouds->base_color = m_pClouds->bottom_color = m_pClouds->shadow_color = colour;
        // The environment generates its clouds among its own files.
        ScopedSearchPath folder(CEnvironmentObject::kFolder);
        m_pClouds->Generate();
        m_pShadows->Reset();
        m_pShadows->Init();
        m_pClouds->Update(float4x3::Identity());
    }
    // Moves a cloud to (x, z) at once.
    void Move(uint32_t k, float x, float z)
    {
        m_pClouds->MutableClouds()[k].vcPosition = float2(x, z);
        m_pClouds->Update(float4x3::Identity());
    }
    void Recolour(uint32_t k, const float4& colour)
    {
        CLOUD& cloud = m_pClouds->MutableClouds()[k];
        cloud.baseColour = cloud.bottomColour = cloud.shadowColour = colour;
        cloud.UpdateBoundsAndColours();
        cloud.FillVertices(*m_pClouds);
    }
    // The centre of a cloud's shadow on the plane y = 0.
    float3 ShadowCentre(uint32_t k) const
    {
        const float2 shift = CCloudShadow::LightShift(m_pEnvironment->m_DirLight.Direction);
        const float4x4 m = CCloudShadow::SeaFootprint(m_pClouds->GetClouds()[k], shift, CurrentFrame().vcOrigin);
        return {m.m[3][0], 0.0f, m.m[3][2]};
    }

    CCloudObject* m_pClouds = nullptr;
    CCloudShadow* m_pShadows = nullptr;
    CGameObject* m_pThing = nullptr;
};

TEST_F(CloudGl, TheShippedOceansCloudsBuildWithTheirShadows)
{
    UseCloudyOcean();
    ASSERT_TRUE(m_pClouds->IsGenerated());
    EXPECT_EQ(m_pClouds->GetClouds().GetSize(), m_pClouds->num_clouds);
    EXPECT_TRUE(m_pShadows->IsInitialized());
    EXPECT_TRUE(m_pShadows->m_bShowShadows);
    EXPECT_EQ(m_pShadows->GetCloudCount(), int32_t(m_pClouds->num_clouds));
    // The shadow texture was read back once for the point query.
    EXPECT_EQ(m_pShadows->GetAlphaMapCount(), 1u);
    EXPECT_TRUE(m_pClouds->GetVertexBuffer());
    EXPECT_TRUE(m_pClouds->GetIndexBuffer());
}

TEST_F(CloudGl, ACloudShowsAgainstTheSkyAndTheNearerOfTwoIsOnTop)
{
    UseCloudySky();
    Regenerate(2, float4(1.0f, 0.1f, 0.1f, 1.0f));
    Recolour(1, float4(0.1f, 0.1f, 1.0f, 1.0f));
    const float h = m_pClouds->height;
    // At the clouds' height, looking along the line through both.
    const float3 eye(0.0f, h, 0.0f);
    struct Case {
        const char* name;
        float zRed, zBlue;
        bool bBlueOnTop;
    };
    const Case cases[] = {{"blue nearer", 4000.0f, 2000.0f, true}, {"red nearer", 2000.0f, 4000.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Move(0, 0.0f, c.zRed);
        Move(1, 0.0f, c.zBlue);
        const float3 target(0.0f, h, 3000.0f);
        Aim(eye, target);
        const dxut::BmpImage image = DrawFrame();
        const uint32_t centre = PixelAt(image, target);
        // The sky's red is well above the clouds' 0.1.
        if (c.bBlueOnTop)
            EXPECT_LT(Channel(centre, 16), 110) << std::hex << centre;
        else
            EXPECT_GT(Channel(centre, 16), Channel(centre, 0) + 40) << std::hex << centre;
    }
    // Without the clouds the same pixel is the sky's.
    m_pClouds->ReleaseClouds();
    const dxut::BmpImage sky = DrawFrame();
    const uint32_t bare = PixelAt(sky, float3(0.0f, h, 3000.0f));
    EXPECT_LT(std::abs(Channel(bare, 16) - Channel(bare, 0)), 60) << std::hex << bare;
}

TEST_F(CloudGl, AFarCloudTakesTheFogsOwnColour)
{
    UseCloudyOcean();
    Regenerate(1, float4(1.0f, 1.0f, 1.0f, 1.0f));
    const float h = m_pClouds->height;
    // Halfway into the ocean's fog, well before the layer's fade.
    Move(0, 0.0f, 6000.0f);
    const float3 target(0.0f, h, 6000.0f);
    Aim(float3(0.0f, h, 0.0f), target);
    const uint32_t c = PixelAt(DrawFrame(), target);
    // The ocean's fog is a bluish grey: a white cloud seen through it keeps
    // at least as much blue as red.
    EXPECT_GT(Brightness(c), 600) << std::hex << c;
    EXPECT_GE(Channel(c, 0) + 4, Channel(c, 16)) << std::hex << c;
}

TEST_F(CloudGl, TheSeaUnderACloudIsDarkerWithShadowsOn)
{
    // The shadow is laid on the projected-grid sea, the one the launcher's
    // high water quality draws.
    m_pSettings->water_quality = StartupSettings::QualityHigh;
    UseCloudyOcean();
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    m_pShadows->m_fShadowAlpha = 1.0f;
    Move(0, 0.0f, 0.0f);
    const float3 ground = ShadowCentre(0);
    // Looking down at the footprint's centre from below the cloud.
    Aim(ground + float3(0.0f, 150.0f, -150.0f), ground);
    m_pShadows->m_bShowShadows = false;
    const uint32_t lit = PixelAt(DrawFrame(), ground);
    m_pShadows->m_bShowShadows = true;
    // One sea item per cloud a frame.
    m_pEnvironment->Update(float4x3::Identity());
    EXPECT_EQ(m_pEnvironment->GetSea()->m_aRenderItems.GetSize(), 1u);
    const uint32_t shaded = PixelAt(DrawFrame(), ground);
    EXPECT_LT(Brightness(shaded) + 20, Brightness(lit)) << std::hex << shaded << " vs " << lit;
    // The point query agrees: the opaque middle of the shadow leaves no sun.
    EXPECT_NEAR(m_pShadows->GetShadowAt(ground - CurrentFrame().vcOrigin), 0.0f, 0.02f);
    m_pShadows->m_bShowShadows = false;
    EXPECT_EQ(m_pShadows->GetShadowAt(ground - CurrentFrame().vcOrigin), 1.0f);
    // Above the layer nothing shades.
    m_pShadows->m_bShowShadows = true;
    EXPECT_EQ(m_pShadows->GetShadowAt(ground + float3(0.0f, m_pClouds->height + 2.0f, 0.0f)), 1.0f);
}

TEST_F(CloudGl, TheLandUnderACloudIsDarkerWithShadowsOn)
{
    ASSERT_NO_FATAL_FAILURE(UseCloudyLand());
    ASSERT_NE(m_pEnvironment->GetLand(), nullptr);
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    Move(0, 0.0f, 0.0f);
    const float3 ground = ShadowCentre(0) + float3(0.0f, 1.0f, 0.0f);
    // Looking down at the footprint's centre from below the cloud.
    Aim(ground + float3(0.0f, 150.0f, -150.0f), ground);
    m_pShadows->m_bShowShadows = false;
    const uint32_t lit = PixelAt(DrawFrame(), ground);
    m_pShadows->m_bShowShadows = true;
    const uint32_t shaded = PixelAt(DrawFrame(), ground);
    const CLandObject& land = *m_pEnvironment->GetLand();
    EXPECT_EQ(land.GetCloudShadowPatches().size(), 1u);
    ASSERT_EQ(land.GetPieceShadows().size(), 1u);
    EXPECT_EQ(land.GetPieceShadows()[0].dwSkip, 0u) << "the piece meets the shadow";
    EXPECT_GT(Brightness(lit), 60) << "the land is drawn: " << std::hex << lit;
    EXPECT_LT(Brightness(shaded) + 20, Brightness(lit)) << std::hex << shaded << " vs " << lit;
}

TEST_F(CloudGl, TheProvidersSendOnceForOneCloudAndAgainToASecondEffect)
{
    UseCloudySky();
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    m_pShadows->m_fShadowAlpha = 1.0f;
    Move(0, 0.0f, 0.0f);
    // The render origin under the cloud's shadow.
    CurrentFrame().vcOrigin = ShadowCentre(0);
    m_pClouds->Update(float4x3::Identity());
    const API3DHANDLE h{1, API3DHANDLE::DX9};

    API3DSemanticPointCloudShadows point;
    CountingEffect first, second;
    point.Apply(first, h, nullptr, 0, 0);
    point.Apply(first, h, nullptr, 0, 0);
    EXPECT_EQ(first.nSent, 1);
    ASSERT_EQ(first.last.size(), 1u);
    EXPECT_LT(first.last[0], 0.5f);
    point.Apply(second, h, nullptr, 0, 0);
    EXPECT_EQ(second.nSent, 1);

    API3DSemanticTextureCloudShadows texture;
    CountingEffect third, fourth;
    texture.Apply(third, h, nullptr, 0, 0);
    texture.Apply(third, h, nullptr, 0, 0);
    EXPECT_EQ(third.nSent, 1);
    ASSERT_EQ(third.last.size(), size_t(API3DSemanticTextureCloudShadows::kValues));
    EXPECT_EQ(third.last[15], 1.0f);
    texture.Apply(fourth, h, nullptr, 0, 0);
    EXPECT_EQ(fourth.nSent, 1);
    // A new strength alone is sent at once.
    m_pShadows->m_fShadowAlpha = 0.5f;
    texture.Apply(third, h, nullptr, 0, 0);
    EXPECT_EQ(third.nSent, 2);
    EXPECT_EQ(third.last[15], 0.5f);
    // Shadows off: the intensity goes back to full sun once.
    m_pShadows->m_bShowShadows = false;
    point.Apply(first, h, nullptr, 0, 0);
    EXPECT_EQ(first.nSent, 2);
    EXPECT_EQ(first.last[0], 1.0f);
}

// The shipped particle effects read the sunlight left at the render origin
// from the program's own provider, also when a new effect takes the place
// (and address) of one that was sent a value before.
TEST_F(CloudGl, ParticleEffectsTakeTheSunlightLeftAtTheRenderOrigin)
{
    UseCloudySky();
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    m_pShadows->m_fShadowAlpha = 1.0f;
    Move(0, 0.0f, 0.0f);
    CurrentFrame().vcOrigin = ShadowCentre(0);
    m_pClouds->Update(float4x3::Identity());
    const float fSunlight = m_pShadows->GetShadowAt(float3());
    ASSERT_LT(fSunlight, 0.5f);

    RefPtr<API3DMaterial> pMaterial = m_pApi->GetMaterial(StringA("PARTICLES/Billboard"), nullptr);
    ASSERT_TRUE(pMaterial);
    RefPtr<API3DEffect> pEffect = pMaterial->GetEffect(0);
    ASSERT_TRUE(pEffect && pEffect->m_pCurrentTechnique);
    API3DEffect& effect = *pEffect;
    const API3DHANDLE h = effect.GetParameterByName(StringA("fCloudShadowIntensity"), API3DHANDLE::None());
    ASSERT_TRUE(h.IsValid());
    const auto sent = [&] {
        effect.ApplySemanticValues(SemanticValues());
        float v = -1.0f;
        EXPECT_TRUE(effect.GetFloats(h, &v, 1));
        return v;
    };
    m_pShadows->m_bShowShadows = false;
    EXPECT_EQ(sent(), 1.0f);
    m_pShadows->m_bShowShadows = true;
    EXPECT_NEAR(sent(), fSunlight, 1e-6f);
    // A new effect bound at this address holds its own default of 1.
    const float fDefault = 1.0f;
    effect.SetValue(h, &fDefault, 1);
    API3DSemantic::s_sigBindSemantics().emit(&effect, effect.m_pCurrentTechnique);
    EXPECT_NEAR(sent(), fSunlight, 1e-6f);
}

// Once the clouds run, their frame under the shipped ocean (the drift, the
// sea's shadow items, the sort and the queueing) allocates nothing.
TEST_F(CloudGl, TheCloudyFrameAllocatesNothing)
{
    UseCloudyOcean();
    ASSERT_TRUE(m_pShadows->m_bShowShadows);
    const float3 target(0.0f, m_pClouds->height, 3000.0f);
    Aim(float3(0.0f, 20.0f, 0.0f), target);
    for (int i = 0; i < 3; ++i)
        DrawFrame();
    CWaterObject& sea = *m_pEnvironment->GetSea();
    const auto frame = [&] {
        sea.Update(float4x3::Identity());
        m_pClouds->Update(float4x3::Identity());
        m_pShadows->Update(float4x3::Identity());
        m_pCamera->Render();
        m_pClouds->AddToRenderCycle(*m_pCamera, 0, -1);
        m_pCamera->EndFrame();
    };
    frame();
    ASSERT_EQ(sea.m_aRenderItems.GetSize(), m_pClouds->num_clouds);
    testsupport::AllocationWindow window;
    for (int i = 0; i < 5; ++i)
        frame();
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
}

TEST_F(CloudGl, ALitObjectUnderACloudIsDarkerWithShadowsOn)
{
    UseCloudySky();
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    m_pShadows->m_fShadowAlpha = 1.0f;
    // The shadow far from the render origin: only the deck's own box puts
    // the deck under the cloud.
    Move(0, 2000.0f, 2000.0f);
    const float3 ground = ShadowCentre(0);
    ASSERT_GT(std::abs(ground.x - CurrentFrame().vcOrigin.x), 1500.0f);
    ASSERT_NO_FATAL_FAILURE(PlaceLitDeck(ground));
    const float3 deck = ground + float3(0.0f, 1.0f, 0.0f);
    Aim(deck + float3(0.0f, 60.0f, -60.0f), deck);
    m_pShadows->m_bShowShadows = false;
    const uint32_t lit = PixelAt(DrawFrame(), deck);
    m_pShadows->m_bShowShadows = true;
    const uint32_t shaded = PixelAt(DrawFrame(), deck);
    EXPECT_GT(Brightness(lit), 60) << "the deck is drawn: " << std::hex << lit;
    EXPECT_LT(Brightness(shaded) + 20, Brightness(lit)) << std::hex << shaded << " vs " << lit;
    // Moved out of the shadow it is lit again.
    Place(ground + float3(3000.0f, 0.0f, 3000.0f));
    const float3 away = ground + float3(3000.0f, 1.0f, 3000.0f);
    Aim(away + float3(0.0f, 60.0f, -60.0f), away);
    const uint32_t clear = PixelAt(DrawFrame(), away);
    EXPECT_GT(Brightness(clear) + 20, Brightness(lit)) << std::hex << clear << " vs " << lit;
}

TEST_F(CloudGl, TheTextureProviderLooksUnderTheDrawnItemsBox)
{
    UseCloudySky();
    Regenerate(2, float4(0.9f, 0.9f, 0.9f, 1.0f));
    Move(0, 0.0f, 0.0f);
    Move(1, 4000.0f, 0.0f);
    // The render origin under the first cloud's shadow.
    CurrentFrame().vcOrigin = ShadowCentre(0);
    m_pClouds->Update(float4x3::Identity());
    const float3 origin = CurrentFrame().vcOrigin;
    const float underFirst = m_pClouds->GetClouds()[0].GetShadowInfo(*m_pClouds).x;
    const float underSecond = m_pClouds->GetClouds()[1].GetShadowInfo(*m_pClouds).x;
    ASSERT_GT(std::abs(underFirst - underSecond), 1000.0f);
    const API3DHANDLE h{1, API3DHANDLE::DX9};
    struct Case {
        const char* name;
        bool bBox;
        float3 vcCentre; // origin-relative
        float fCloudX;
    };
    const Case cases[] = {{"no box: the render origin", false, {}, underFirst},
                          {"a box under the second cloud", true, ShadowCentre(1) - origin, underSecond},
                          {"a box under the first", true, ShadowCentre(0) - origin, underFirst}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        API3DSemanticTextureCloudShadows texture;
        CountingEffect effect;
        const AABB box(c.vcCentre - float3(5.0f, 1.0f, 5.0f), c.vcCentre + float3(5.0f, 1.0f, 5.0f));
        SemanticValues values;
        values.pBounds = c.bBox ? &box : nullptr;
        texture.Apply(effect, h, &values, 0, 0);
        const auto* pCache = texture.FindCache(&effect, h);
        ASSERT_NE(pCache, nullptr);
        EXPECT_EQ(pCache->info.x, c.fCloudX);
        // The sent projection puts the drawn point inside the shadow texture.
        ASSERT_EQ(effect.last.size(), size_t(API3DSemanticTextureCloudShadows::kValues));
        const float* m = effect.last.data();
        const float3 p = c.vcCentre;
        const float u = p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9];
        const float w = p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11];
        EXPECT_NEAR(u, 0.5f, 0.1f);
        EXPECT_NEAR(w, 0.5f, 0.1f);
    }
}

TEST_F(CloudGl, ADeviceCleanUpForgetsTheShadowTexture)
{
    UseCloudySky();
    Regenerate(1, float4(0.9f, 0.9f, 0.9f, 1.0f));
    Move(0, 0.0f, 0.0f);
    CurrentFrame().vcOrigin = ShadowCentre(0);
    m_pClouds->Update(float4x3::Identity());
    API3DSemanticTextureCloudShadows texture;
    CountingEffect effect;
    const API3DHANDLE h{1, API3DHANDLE::DX9};
    texture.Apply(effect, h, nullptr, 0, 0);
    const auto* pCache = texture.FindCache(&effect, h);
    ASSERT_NE(pCache, nullptr);
    EXPECT_TRUE(pCache->info.pTexture);
    texture.ClearCache();
    EXPECT_FALSE(pCache->info.pTexture);
    EXPECT_TRUE(pCache->info.IsEmpty());
}

} // namespace
