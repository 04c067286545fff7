// The shadow map on the real drawing path: two boxes of the generated game
// data cast into the map from a sun overhead, and a plane under them drawn
// by a camera with shadows receives their shadows.
#include "CameraFixture.h"
#include "Dx9ApiFixture.h"
#include "../core/LogCapture.h"

#include "config/FrameValues.h"
#include "platform/gpu/RenderStates.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "view/CShadowMap.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kReadOnly = 0x10000000;

// A box caster that notes the device's bias and cull states while it draws
// into the map.
class StateProbeBox : public CGameObject {
public:
    StateProbeBox(CSceneObject* pMesh, gpu::RenderStates* pStates) : CGameObject(pMesh), m_pStates(pStates) {}
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override
    {
        dwDepthBias = m_pStates->Get(gpu::RS_DEPTHBIAS);
        dwSlopeBias = m_pStates->Get(gpu::RS_SLOPESCALEDEPTHBIAS);
        dwCull = m_pStates->Get(gpu::RS_CULLMODE);
        CGameObject::DrawQueuedItem(camera, pEffect, dwParam1, dwSubset);
    }

    gpu::RenderStates* m_pStates;
    uint32_t dwDepthBias = 0xFFFFFFFF;
    uint32_t dwSlopeBias = 0xFFFFFFFF;
    uint32_t dwCull = 0xFFFFFFFF;
};

float4x3 Scaled(const float3& vcScale, const float3& vcAt)
{
    return {{vcScale.x, 0, 0}, {0, vcScale.y, 0}, {0, 0, vcScale.z}, vcAt};
}

class ShadowMapGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        WorldServices::Set(&m_services);
        CShadowMap::Register();
        m_pSettings->image_quality = 1;
        const std::string sMesh = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/WEAPONS/_AMMO_TYPES/mine.vq";
        m_pMesh = GetSceneObject(sMesh.c_str());
        ASSERT_NE(m_pMesh, nullptr) << sMesh;
        // A bright receiver: the whole ambient light, so the shadow shows.
        const float white[4] = {1, 1, 1, 1};
        m_pApi->GetMaterial("lit", nullptr)->GetEffect(0)->SetValueByName("vAmbient", white, 4);

        m_pRoot = new CRootObject();
        m_pPlane = new CGameObject(m_pMesh);
        m_pPlane->SetLocalMatrix(Scaled({60, 0.1f, 60}, {0, -0.05f, 0}));
        m_pRoot->AttachChild(m_pPlane);
        for (float x : {-6.0f, 6.0f}) {
            m_pBoxes[x > 0] = new StateProbeBox(m_pMesh, m_pApi->GetRenderStates());
            m_pBoxes[x > 0]->SetLocalMatrix(Scaled({4, 4, 4}, {x, 6, 0}));
            m_pRoot->AttachChild(m_pBoxes[x > 0]);
        }
        m_pRoot->UpdateScene();
        m_pRoot->ApplyLights();

        const float fAspect = float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight);
        m_camera.SetProjection(1.0f, fAspect, 0.5f, 500.0f);
        m_camera.SetLookAt({0, 30, 20}, {0, 0, 0}, {0, 1, 0});
        m_camera.SetOrigin({0, 0, 0});
    }
    void TearDown() override
    {
        m_pCamera.reset();
        if (m_pRoot)
            m_pRoot->Release();
        CameraShadowMap::SetMaker(nullptr);
        WorldServices::Set(nullptr);
        ClearSceneObjectRegistry();
        ClearLevelKinds();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        Dx9ApiFixture::TearDown();
    }

    CShadowMap* EnableShadows()
    {
        m_camera.EnableShadows(true);
        return dynamic_cast<CShadowMap*>(m_camera.GetShadowMap());
    }
    // Registers both boxes as the environment's large casters do.
    void RegisterCasters(CShadowMap& map)
    {
        for (StateProbeBox* pBox : m_pBoxes) {
            const AABB view = TransformAABB(pBox->GetMeshBox(), pBox->GetWorldMatrixRelative() * m_camera.m_mxRelView);
            const float afBox[6] = {view.m_vcMin.x, view.m_vcMin.y, -view.m_vcMin.z,
                                    view.m_vcMax.x, view.m_vcMax.y, -view.m_vcMax.z};
            map.AddLargeCaster(pBox, afBox);
        }
    }
    // One camera frame with the plane in its list; the picture shown.
    dxut::BmpImage DrawFrame()
    {
        m_pPlane->AddToRenderCycle(m_camera, 1, -1);
        return testsupport::ShowCamera(m_camera, *m_pApi);
    }
    std::pair<uint32_t, uint32_t> PixelOf(const float3& p) const
    {
        return viewtest::PixelOf(m_camera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
    }
    // Where a world point falls in the map (as the generation pass puts it)
    // and its depth there.
    static float3 MapTexel(const CShadowMap& map, const float3& p)
    {
        const float4 shifted = Transform(float4(p, 1.0f), map.m_mxGenerationTransform);
        const float4 t = Transform(shifted, map.m_mxShadowMapTransform);
        return {t.x / t.w * float(map.m_nSize), t.y / t.w * float(map.m_nSize), t.z / t.w};
    }
    static float ReadTexel(CShadowMap& map, const float3& vcTexel)
    {
        API3DTexture* pTexture = map.GetCurrentTexture()->AsTexture();
        API3DLockedRect locked;
        EXPECT_TRUE(pTexture->LockRect(0, locked, nullptr, kReadOnly));
        if (!locked.pBits)
            return -1.0f;
        float f = 0.0f;
        const auto* pRow = static_cast<const uint8_t*>(locked.pBits) + int32_t(vcTexel.y) * locked.Pitch;
        std::memcpy(&f, pRow + int32_t(vcTexel.x) * 4, 4);
        pTexture->UnlockRect(0);
        return f;
    }
    static uint32_t Brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

    testsupport::LogCapture m_log;
    WorldServices m_services;
    CSceneObject* m_pMesh = nullptr;
    CRootObject* m_pRoot = nullptr;
    CGameObject* m_pPlane = nullptr;
    StateProbeBox* m_pBoxes[2] = {};
    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    CCamera& m_camera = *m_pCamera;
};

} // namespace

// Each box's far side lands in the map where the light sees it; between
// them the map keeps its clear value. On the plane, their shadows darken
// what lies under them and nothing else.
TEST_F(ShadowMapGlTest, CastersDepthLandsInTheMapAndDarkensTheReceiverUnderThem)
{
    const float3 vcUnderLeft{-6, 0, 0}, vcBetween{0, 0, 0}, vcBeside{-6, 0, 9};
    const dxut::BmpImage unshadowed = DrawFrame();

    CShadowMap* pMap = EnableShadows();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->m_nSize, 1024u);
    ASSERT_NE(pMap->GetCurrentTexture(), nullptr);
    RegisterCasters(*pMap);
    const dxut::BmpImage shadowed = DrawFrame();
    ASSERT_FALSE(pMap->m_mxLightViewProj == float4x4::Identity()) << "a projection was fitted";

    for (StateProbeBox* pBox : m_pBoxes) {
        EXPECT_EQ(pBox->dwDepthBias, 0x34800001u);
        EXPECT_EQ(pBox->dwSlopeBias, 0x40266666u);
        EXPECT_EQ(pBox->dwCull, 2u) << "clockwise faces culled: the boxes' far sides are kept";
    }
    gpu::RenderStates& states = *m_pApi->GetRenderStates();
    EXPECT_EQ(states.Get(gpu::RS_DEPTHBIAS), 0u);
    EXPECT_EQ(states.Get(gpu::RS_SLOPESCALEDEPTHBIAS), 0u);
    EXPECT_EQ(states.Get(gpu::RS_CULLMODE), 3u) << "counter-clockwise faces culled again";

    // The boxes span y 4 to 8 under a sun straight overhead.
    for (float x : {-6.0f, 6.0f}) {
        const float3 texel = MapTexel(*pMap, {x, 4, 0});
        EXPECT_NEAR(ReadTexel(*pMap, texel), texel.z, 2e-3f) << "the far side of the box at x " << x;
        EXPECT_LT(texel.z, 1.0f);
    }
    EXPECT_EQ(ReadTexel(*pMap, MapTexel(*pMap, {0, 4, 0})), 1.0f) << "nothing cast between the boxes";

    const auto under = PixelOf(vcUnderLeft);
    const uint32_t nLit = Brightness(unshadowed.PixelRgb(under.first, under.second));
    const uint32_t nDark = Brightness(shadowed.PixelRgb(under.first, under.second));
    EXPECT_GT(nLit, 60u);
    EXPECT_NEAR(double(nDark), nLit * 0.5, nLit * 0.1) << "half the light in full shadow";
    for (const float3& p : {vcBetween, vcBeside}) {
        const auto [x, y] = PixelOf(p);
        EXPECT_EQ(shadowed.PixelRgb(x, y), unshadowed.PixelRgb(x, y)) << p.x << ", " << p.z;
    }

    // Without casters the next frame has nothing to shadow: the plane is
    // drawn with its own technique.
    const dxut::BmpImage after = DrawFrame();
    EXPECT_EQ(after.PixelRgb(under.first, under.second), unshadowed.PixelRgb(under.first, under.second));
}

// Under shader model 4 the map is cleared to 10, fitted orthographically and
// drawn without the biases and the cull mode of the Direct3D 9 pass.
TEST_F(ShadowMapGlTest, ShaderModelFourClearsToTenWithoutBiases)
{
    m_pApi->m_nShaderLevel = 9;
    CShadowMap* pMap = EnableShadows();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->m_dwMode, CShadowMap::kOrthographicFit);
    const uint32_t dwSentinel = std::bit_cast<uint32_t>(0.125f);
    m_pApi->SetRenderState(13, dwSentinel);
    RegisterCasters(*pMap);
    DrawFrame();
    for (StateProbeBox* pBox : m_pBoxes) {
        EXPECT_EQ(pBox->dwDepthBias, dwSentinel) << "no bias is set";
        EXPECT_EQ(pBox->dwSlopeBias, 0u);
    }
    EXPECT_EQ(m_pApi->GetRenderStates()->Get(gpu::RS_DEPTHBIAS), dwSentinel);
    EXPECT_EQ(ReadTexel(*pMap, MapTexel(*pMap, {0, 4, 0})), 10.0f);
    const float3 texel = MapTexel(*pMap, {-6, 8, 0});
    EXPECT_NEAR(ReadTexel(*pMap, texel), texel.z, 2e-3f) << "without culling the near side, the top, wins";
    m_pApi->SetRenderState(13, 0);
}
