// The lens flare on a real device: the sprites' geometry, the gates of a
// frame, the screen stage following the camera's targets, and the sprites
// brightening the picture toward the sun unless something hides the sun.
#include "EnvironmentFixture.h"

#include "environment/CLensFlare.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "view/CCamera.h"
#include "view/TargetParams.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using environmenttest::EnvironmentGl;

// The sun: its light goes ahead and down, so the sun stands behind and up.
const float3 kSunLight = Normalize(float3(0.0f, -0.5f, 1.0f));

std::string Flare(float fTex, float fWidth, float fPlace, const char* pszColour)
{
    return "<flare><diffuse_color>" + std::string(pszColour) + "</diffuse_color><lense_position><x val=\"" +
           std::to_string(fWidth) + "\" /><y val=\"" + std::to_string(fWidth) + "\" /><z val=\"" +
           std::to_string(fPlace) + "\" /></lense_position><tex_num val=\"" + std::to_string(int(fTex)) +
           "\" /></flare>";
}

const char* kWhite = "<x val=\"1\" /><y val=\"1\" /><z val=\"1\" /><w val=\"1\" />";

// An environment of the flare alone (the shipped strip of four cells).
std::string FlareEnvironment(uint32_t dwBehaviour, const std::string& sFlares)
{
    const std::string sLens = "<lens>" + sFlares + "</lens>";
    const std::string sSun = "<dir_light_direction><x val=\"" + std::to_string(kSunLight.x) + "\" /><y val=\"" +
                             std::to_string(kSunLight.y) + "\" /><z val=\"" + std::to_string(kSunLight.z) +
                             "\" /></dir_light_direction>";
    const std::string sBody = "<behaviour val=\"" + std::to_string(dwBehaviour) + "\" />" + sSun + sLens;
    return "<?xml version=\"1.0\"?>\n<root><dx9c>" + sBody + "</dx9c><dx10>" + sBody + "</dx10></root>\n";
}

// A main camera whose medium the test decides.
class WetCamera : public CCamera {
public:
    explicit WetCamera(uint32_t dwKind) : CCamera(dwKind) {}
    bool IsUnderWater() const override { return bWet; }
    bool bWet = false;
};

// A black square in clip space that writes the depth, drawn before the sky
// would be: it hides what lies behind it as any solid object does.
class Occluder : public CAbstract3DObject {
public:
    Occluder(const float2& centre, float fHalf)
    {
        const float v[6][3] = {{centre.x - fHalf, centre.y - fHalf, 0.5f}, {centre.x + fHalf, centre.y - fHalf, 0.5f},
                               {centre.x - fHalf, centre.y + fHalf, 0.5f}, {centre.x - fHalf, centre.y + fHalf, 0.5f},
                               {centre.x + fHalf, centre.y - fHalf, 0.5f}, {centre.x + fHalf, centre.y + fHalf, 0.5f}};
        m_pMaterial = g_pAPI3D->GetMaterial(StringA("TestOccluder"), nullptr);
        g_pAPI3D->CreateVertexBuffer(m_slot.pBuffer, sizeof(v), 0x10200000, v);
        m_slot.dwStride = 12;
    }
    int32_t AddToRenderCycle(ICamera& camera, int32_t, int32_t) override
    {
        SubmitDrawSlot(*camera.GetRenderList(), m_pMaterial, RefPtr<API3DIndexBuffer>(), this, nullptr, 0, 0, m_slot);
        return 0;
    }
    void DrawQueuedItem(ICamera&, API3DEffect* pEffect, uint32_t, uint32_t) override
    {
        pEffect->ApplySemanticValues(SemanticValues());
        g_pAPI3D->DrawPrimitive(4, 0, 2);
    }

private:
    RefPtr<API3DMaterial> m_pMaterial;
    VertexStreamSlot m_slot;
};

const char* kOccluderEffect = "// VDADD(0, POSITION3)\n"
                              "#include \"include/common.fxh\"\n"
                              "float fRenderPriority = 10;\n"
                              "technique Default < string Mode = \"opaque\"; > {\n"
                              "    pass P0 {\n"
                              "        CullMode = NONE;\n"
                              "        ZEnable = true;\n"
                              "        ZWriteEnable = true;\n"
                              "        AlphaBlendEnable = false;\n"
                              "        vertex {\n"
                              "            in vec3 POSITION;\n"
                              "            void main() { gl_Position = vec4(POSITION, 1.0); }\n"
                              "        }\n"
                              "        fragment {\n"
                              "            out vec4 oColour;\n"
                              "            void main() { oColour = vec4(0.0, 0.0, 0.0, 1.0); }\n"
                              "        }\n"
                              "    }\n"
                              "}\n";

class LensFlareGl : public EnvironmentGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        m_dir.write("prog/gamedata/Materials/dx9c.techniques/TestOccluder.fx", kOccluderEffect);
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        m_pEnvironment.reset();
        if (m_pRoot) {
            m_pRoot->SetCamera(nullptr);
            m_pRoot->Release();
        }
        m_pCamera.reset();
        EnvironmentGl::TearDown();
    }

    // The environment of the flares, bound with the camera's root.
    void LoadFlares(const std::string& sFlares, uint32_t dwBehaviour = CEnvironmentObject::LensFlare)
    {
        if (!m_pRoot) {
            m_pRoot = new CRootObject();
            m_pRoot->SetLayerMask(0x0F);
            m_pRoot->Resume();
            m_pRoot->SetCamera(m_pCamera.get());
        }
        CurrentFrame().Bind(*m_pRoot);
        CurrentFrame().pCamera = m_pCamera.get();
        m_pEnvironment.reset();
        WriteEnvironment("Flare.xml", FlareEnvironment(dwBehaviour, sFlares));
        m_pEnvironment = Load("Flare.xml");
        m_pRoot->SetEnvironment(m_pEnvironment.get());
        m_pEnvironment->SetRootObject(m_pRoot);
        CurrentFrame().Bind(*m_pRoot);
        CurrentFrame().pCamera = m_pCamera.get();
    }

    // The camera at the origin looking along the direction.
    void Look(const float3& vcDirection)
    {
        m_pCamera->SetProjection(0.8f, 1.0f, 1.0f, 500.0f);
        m_pCamera->SetLookAt({0, 0, 0}, vcDirection * 100.0f, {0, 1, 0});
        m_pCamera->SetOrigin({0, 0, 0});
    }
    void LookAtTheSun() { Look(-kSunLight + float3(0.1f, 0.05f, 0.0f)); }

    CLensFlare& Lens() { return *m_pEnvironment->GetLensFlare(); }

    dxut::BmpImage Draw(CAbstract3DObject* pExtra = nullptr)
    {
        if (pExtra)
            pExtra->AddToRenderCycle(*m_pCamera, 0, -1);
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        return testsupport::ShowCamera(*m_pCamera, *m_pApi);
    }

    // How many pixels the second picture has brighter than the first.
    static int Brighter(const dxut::BmpImage& before, const dxut::BmpImage& after)
    {
        const auto sum = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
        int n = 0;
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x)
                n += sum(after.PixelRgb(x, y)) > sum(before.PixelRgb(x, y)) + 24;
        return n;
    }

    std::unique_ptr<WetCamera> m_pCamera = std::make_unique<WetCamera>(1);
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

// Each sprite is one cell of the strip (a list of N entries makes N cells);
// colours are clamped and rounded into bytes, alpha first.
TEST_F(LensFlareGl, SpritesCoverTheirCellAndPackTheirColours)
{
    ARRAY<CLensFlare::ONELENSFLARE> flares;
    for (uint32_t tex : {2u, 0u, 1u}) {
        CLensFlare::ONELENSFLARE& one = *flares.AddNew();
        one.tex_num = tex;
        one.lense_position = float3(0.4f, 0.2f, 0.7f);
        one.rotate = 30;
    }
    flares[0].diffuse_color = float4(1.5f, -0.2f, 0.5f, 1.0f);
    ARRAY<LensFlareVertex> vertices;
    ARRAY<uint16_t> indices;
    CLensFlare::BuildSprites(flares, vertices, indices);
    ASSERT_EQ(vertices.GetSize(), 12u);
    ASSERT_EQ(indices.GetSize(), 18u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float fFrom = float(flares[i].tex_num) / 3.0f, fTo = float(flares[i].tex_num + 1) / 3.0f;
        const float expectedU[4] = {fFrom, fFrom, fTo, fTo};
        const float expectedV[4] = {0, 1, 0, 1};
        const float expectedX[4] = {-0.2f, -0.2f, 0.2f, 0.2f};
        const float expectedY[4] = {-0.1f, 0.1f, -0.1f, 0.1f};
        for (uint32_t k = 0; k < 4; ++k) {
            const LensFlareVertex& v = vertices[4 * i + k];
            EXPECT_FLOAT_EQ(v.uv.x, expectedU[k]);
            EXPECT_FLOAT_EQ(v.uv.y, expectedV[k]);
            EXPECT_FLOAT_EQ(v.position.x, expectedX[k]);
            EXPECT_FLOAT_EQ(v.position.y, expectedY[k]);
            EXPECT_FLOAT_EQ(v.position.z, 0.7f);
            EXPECT_FLOAT_EQ(v.fRotate, 30.0f);
        }
        const uint16_t b = uint16_t(4 * i);
        const std::vector<uint16_t> quad(indices.GetData() + 6 * i, indices.GetData() + 6 * i + 6);
        EXPECT_EQ(quad, (std::vector<uint16_t>{b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1),
                                               uint16_t(b + 3)}));
    }
    EXPECT_EQ(vertices[0].dwColour, 0xFFFF0080u) << "alpha 1, red 1.5, green -0.2, blue 0.5";
    EXPECT_EQ(vertices[4].dwColour, 0u);
    for (const auto& [fIn, nOut] : std::vector<std::pair<float, uint32_t>>{
             {1.5f, 255}, {1.0f, 255}, {-0.2f, 0}, {0.0f, 0}, {0.5f, 128}, {0.2f, 51}, {NAN, 0}})
        EXPECT_EQ(CLensFlare::ColourByte(fIn), nOut) << fIn;
}

TEST_F(LensFlareGl, AnEmptyListBuildsNothingAndCollectsNothing)
{
    LoadFlares("");
    EXPECT_FALSE(Lens().IsInitialized());
    EXPECT_FALSE(Lens().Init());
    LookAtTheSun();
    EXPECT_FALSE(Lens().Collects(*m_pCamera));
    LoadFlares(Flare(0, 0.5f, 0.0f, kWhite), 0);
    EXPECT_FALSE(Lens().IsInitialized()) << "not without its bit";
    LoadFlares(Flare(0, 0.5f, 0.0f, kWhite));
    EXPECT_TRUE(Lens().IsInitialized());
    m_pEnvironment->ReleaseResources();
    EXPECT_FALSE(Lens().IsInitialized());
}

// The gates in order: a main camera above water, the sun up, in front and
// inside the frame.
TEST_F(LensFlareGl, TheFlareIsCollectedOnlyWithTheSunInAMainCamerasFrame)
{
    LoadFlares(Flare(0, 0.5f, 0.0f, kWhite));
    ASSERT_TRUE(Lens().IsInitialized());
    const float3 toSun = -kSunLight;
    // Half the field of view is 0.4 radians: 0.5 to the side is outside.
    const float3 aside = Normalize(toSun + Normalize(Cross(toSun, float3(0, 1, 0))) * std::tan(0.5f));
    struct Case {
        const char* what;
        float3 look;
        uint32_t dwKind;
        bool bWet;
        bool bCollected;
    };
    for (const Case& c : {Case{"toward the sun", toSun, 1, false, true}, Case{"away from it", -toSun, 1, false, false},
                          Case{"just beside it", aside, 1, false, false},
                          Case{"under water", toSun, 1, true, false},
                          Case{"a reflection", toSun, 0x10, false, false}}) {
        SCOPED_TRACE(c.what);
        WetCamera camera(c.dwKind);
        camera.bWet = c.bWet;
        camera.SetProjection(0.8f, 1.0f, 1.0f, 500.0f);
        camera.SetLookAt({0, 0, 0}, c.look * 100.0f, {0, 1, 0});
        camera.SetOrigin({0, 0, 0});
        EXPECT_EQ(Lens().Collects(camera), c.bCollected);
        camera.GetRenderList()->Reset();
        Lens().AddToRenderCycle(camera, 0, -1);
        // Screen stage, intensity stage and sprites, or nothing at all.
        EXPECT_EQ(camera.GetRenderList()->GetBucketCount(), c.bCollected ? 3u : 0u);
        camera.GetRenderList()->Reset();
    }
}

// A sun that set and rose again shows its flare again: the gate asks the
// sun of the moment, not the one of the last drawing.
TEST_F(LensFlareGl, ASunThatSetAndRoseAgainShowsItsFlareAgain)
{
    LoadFlares(Flare(0, 0.5f, 0.0f, kWhite));
    LookAtTheSun();
    Draw();
    EXPECT_LT(Lens().GetFlareAxis().y, 0.0f) << "drawn with the sun up";
    m_pEnvironment->m_DirLight.Direction = float3(kSunLight.x, -kSunLight.y, kSunLight.z);
    Look(-m_pEnvironment->m_DirLight.Direction);
    EXPECT_FALSE(Lens().Collects(*m_pCamera)) << "a sun below the horizon";
    Draw();
    m_pEnvironment->m_DirLight.Direction = kSunLight;
    LookAtTheSun();
    EXPECT_TRUE(Lens().Collects(*m_pCamera));
}

// The sky mask is as large as what the camera draws into, and follows it
// when the camera's targets change size.
TEST_F(LensFlareGl, TheScreenStageFollowsTheCamerasTargets)
{
    LoadFlares(Flare(0, 0.5f, 0.0f, kWhite));
    const auto screenSize = [this] {
        API3DLevelDesc desc;
        const RefPtr<API3DBaseTexture> pTexture = Lens().GetIntensity().GetScreen().GetTexture();
        if (pTexture)
            pTexture->GetLevelDesc(0, desc);
        return std::pair<uint32_t, uint32_t>(desc.Width, desc.Height);
    };
    EXPECT_EQ(screenSize(), (std::pair<uint32_t, uint32_t>(kDeviceSize, kDeviceSize)));
    RefPtr<API3DBaseTexture> pTarget;
    g_pAPI3D->CreateTextureDesc(pTarget, MakeTargetParams(32, 16, 21));
    ASSERT_TRUE(pTarget);
    m_pCamera->SetRenderTargets(RenderTargetSet(pTarget, true, -1));
    LookAtTheSun();
    m_pCamera->SetProjection(0.8f, 2.0f, 1.0f, 500.0f);
    Lens().AddToRenderCycle(*m_pCamera, 0, -1);
    EXPECT_EQ(screenSize(), (std::pair<uint32_t, uint32_t>(32u, 16u)));
    m_pCamera->GetRenderList()->Reset();
}

// Toward the sun the sprites brighten the picture; with a solid square over
// the sun the measure finds it hidden and the sprites add nothing.
TEST_F(LensFlareGl, TheSpritesShowTowardTheSunAndGoWhenItIsHidden)
{
    const std::string sFlares = Flare(0, 0.8f, 0.0f, kWhite) + Flare(3, 0.5f, 0.5f, kWhite);
    LoadFlares(sFlares, 0);
    LookAtTheSun();
    const dxut::BmpImage plain = Draw();
    LoadFlares(sFlares);
    LookAtTheSun();
    Draw();
    const dxut::BmpImage flared = Draw();
    EXPECT_GT(Brighter(plain, flared), int(kDeviceSize * kDeviceSize) / 20) << "the sprites show";

    float2 sun;
    ASSERT_TRUE(CLensFlare::SunInFrame(kSunLight, m_pCamera->m_mxView, m_pCamera->m_mxProj, &sun));
    Occluder square(sun, 0.3f);
    LoadFlares(sFlares, 0);
    LookAtTheSun();
    const dxut::BmpImage hiddenPlain = Draw(&square);
    LoadFlares(sFlares);
    LookAtTheSun();
    Draw(&square);
    const dxut::BmpImage hiddenFlared = Draw(&square);
    EXPECT_LT(Brighter(hiddenPlain, hiddenFlared), Brighter(plain, flared) / 10) << "a hidden sun dims them";
}

} // namespace
