// Drops and foam paths drawn on the first water surface through the graphics
// API (the Direct3D 9 back end over OpenGL under Xvfb), with the game's own
// mark effects: each patch covers the water under its mark and nothing else.
#include "config/FrameValues.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Surface.h"
#include "render/API3DEffect.h"
#include "render/EffectCache.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "WaterGlFixture.h"
#include "WaterTestCamera.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using watertest::TestCamera;

class Water1MarksGl : public watertest::WaterGlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WaterGlFixture::SetUp());
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        EffectCache& cache = m_pApi->GetEffectCache();
        cache.SetTechniquesPath(EffectCache::FK_SOURCE,
                                ((built / "Materials" / "dx9c.techniques").string() + "/").c_str());
        cache.SetTechniquesPath(EffectCache::FK_COMPILED, (m_dir.str() + "/compiled/").c_str());
        CurrentFrame().fGameTime = 20.0f;
        CurrentFrame().vcOrigin = float3();
        m_pWater = std::make_unique<CWaterObject>();
        CWater1& sea = Sea();
        for (int32_t start : {0, 16, 16, 16}) {
            CWater1::LOD lod;
            lod.iStartRow = start;
            lod.iEndRow = 32;
            lod.iSmoothRow = 28;
            sea.m_vecLods.Add(lod);
        }
        ASSERT_TRUE(sea.Load());
        sea.SetWorkerCount(0);
        WriteImage("ENVIRONMENTS/white.dds", 4, [](uint8_t* p, uint32_t, uint32_t) { p[0] = p[1] = p[2] = p[3] = 255; });
        m_pApi->GetTexture(m_pWhite, "ENVIRONMENTS/white.dds", TextureLoadParams());
        ASSERT_TRUE(m_pWhite);
    }
    void TearDown() override
    {
        m_pWhite.Reset();
        m_pWater.reset();
        CurrentFrame().fGameTime = FrameValues::kUnboundTime;
        CurrentFrame().vcOrigin = FrameValues::kUnboundOrigin;
        ResetWorldTransform();
        WaterGlFixture::TearDown();
    }
    CWater1& Sea() { return *static_cast<CWater1*>(m_pWater->GetSurface(1)); }
    RefPtr<API3DMaterial> Material(const char* pszName)
    {
        RefPtr<API3DMaterial> pMaterial = m_pApi->GetMaterial(pszName, nullptr);
        EXPECT_TRUE(pMaterial);
        if (pMaterial) {
            EXPECT_NE(pMaterial->GetEffect(0), m_pApi->GetSharedEffect()) << pszName << " did not build";
        }
        return pMaterial;
    }

    // The frame's marks drawn onto a cleared target as the camera's list
    // would draw them; the pixels that differ from the clear colour.
    uint32_t DrawMarks(TestCamera& camera)
    {
        CWater1& sea = Sea();
        sea.StartFrame(camera);
        const std::vector<CWater1::DrawRecord> draws = sea.GetDrawRecords();
        sea.WaitForWorker(camera);
        auto target = gpu::Surface::Create(64, 64, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
        m_device->SetRenderTarget(0, target.get());
        m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        float4x4 viewProj;
        camera.GetViewProjection(viewProj);
        ARRAY<RefPtr<API3DBaseTexture>> textures;
        textures.Add(m_pWhite);
        textures.Add(m_pWhite);
        for (const CWater1::DrawRecord& draw : draws) {
            RefPtr<API3DEffect> pEffect = const_cast<API3DMaterial*>(draw.pMaterial)->GetEffect(0);
            pEffect->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
            uint32_t passes = 0;
            pEffect->SetDefaultTechnique();
            pEffect->Begin(&passes, 0);
            pEffect->BeginPass(0);
            pEffect->SetTextureList(textures);
            m_pApi->SetVertexDeclaration(pEffect->m_pDecl);
            m_pApi->SetVertexBuffer(sea.GetVertexBuffer(), 0, 0, sizeof(CWater1::GridVertex));
            m_pApi->SetIndexBuffer(sea.GetIndexBuffer());
            sea.DrawQueuedItem(camera, pEffect.Get(), draw.dwKind, draw.dwRecord);
            pEffect->EndPass();
            pEffect->End();
        }
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
        m_device->SetRenderTarget(0, nullptr);
        m_pixels.assign(size_t(w) * h, false);
        uint32_t lit = 0;
        for (size_t i = 0; i < m_pixels.size(); ++i)
            lit += m_pixels[i] = pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2] > 0;
        return lit;
    }

    std::unique_ptr<CWaterObject> m_pWater;
    RefPtr<API3DBaseTexture> m_pWhite;
    std::vector<bool> m_pixels;
};

TEST_F(Water1MarksGl, DropAndFoamPatchesDrawOnlyUnderTheirMarks)
{
    for (const char* pszName : {"Environment/WaterProjFlat", "Environment/FoamPathFlat"})
        Material(pszName);
    TestCamera camera({0, 20, 0}, {0, 0, 0.01f});
    // A drop of radius 2 at the centre of the view.
    WaterRenderItem item;
    item.pDynamicMaterial = Material("Environment/WaterProjDynamic");
    item.aTextures.Add(m_pWhite);
    item.mWorld = float4x4::Identity();
    item.mWorld.m[0][0] = 2.0f;
    item.mWorld.m[1][1] = item.mWorld.m[2][2] = 0.0f;
    item.mWorld.m[1][2] = item.mWorld.m[2][1] = 2.0f;
    item.vcColor = float4(1, 1, 1, 1);
    m_pWater->m_aRenderItems.Add(item);
    const uint32_t drop = DrawMarks(camera);
    ASSERT_EQ(Sea().GetDropRecords().size(), 1u);
    EXPECT_GT(drop, 40u);
    EXPECT_LT(drop, 64u * 64u / 4u) << "a 4 x 4 square of a 13 x 13 view";
    EXPECT_TRUE(m_pixels[32 * 64 + 32]);
    EXPECT_FALSE(m_pixels[2 * 64 + 2]);

    // A foam path off the centre, young and at full speed.
    m_pWater->m_aRenderItems.SetSize(0);
    FOAM_TRAIL& trail = m_pWater->m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    trail.bActive = true;
    trail.fWidth = 2;
    trail.fLifeTime = 10;
    trail.fUpperSpeed = 10;
    trail.pTexture = m_pWhite;
    trail.pPatchMaterial = Material("Environment/FoamPathDynamic");
    for (float z : {-12.0f, -4.0f, 4.0f, 12.0f}) {
        FOAM_TRAIL::SPOT spot;
        spot.fTime = CurrentFrame().fGameTime - 0.1f;
        spot.vcPos = float2(-3.5f, z);
        spot.vcDirection = float2(0, 10);
        spot.pTexture = m_pWhite;
        trail.lstSpots.AddTail(spot);
    }
    const uint32_t foam = DrawMarks(camera);
    EXPECT_EQ(Sea().GetFoamPathRecords().size(), 3u);
    EXPECT_GT(foam, 40u);
    EXPECT_FALSE(m_pixels[32 * 64 + 32]) << "the band lies beside the centre";
}

} // namespace
