#pragma once
#include "config/FrameValues.h"
#include "render/API3DEffect.h"
#include "render/EffectCache.h"
#include "render/ShaderConstantProviders.h"
#include "scene/SceneObjectRegistry.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "WaterGlFixture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace watertest {

// The graphics API with the built game's sea data (generated textures and
// meshes, the water effects) and a water object whose first surface has
// four nesting rings.
class Water1GlFixture : public WaterGlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WaterGlFixture::SetUp());
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        std::filesystem::copy(built / "ENVIRONMENTS", m_dir.path() / "prog" / "gamedata" / "ENVIRONMENTS",
                              std::filesystem::copy_options::recursive);
        EffectCache& cache = m_pApi->GetEffectCache();
        cache.SetTechniquesPath(EffectCache::FK_SOURCE,
                                ((built / "Materials" / "dx9c.techniques").string() + "/").c_str());
        cache.SetTechniquesPath(EffectCache::FK_COMPILED, (m_dir.str() + "/compiled/").c_str());
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().vcOrigin = float3();
        m_pWater = std::make_unique<CWaterObject>();
    }
    void TearDown() override
    {
        m_pWater.reset();
        // Shared meshes the surface loaded stay registered until a purge.
        ClearSceneObjectRegistry();
        CurrentFrame().fGameTime = FrameValues::kUnboundTime;
        CurrentFrame().vcOrigin = FrameValues::kUnboundOrigin;
        ResetWorldTransform();
        WaterGlFixture::TearDown();
    }

    CWater1& Sea()
    {
        CWater1& sea = *static_cast<CWater1*>(m_pWater->GetSurface(1));
        if (sea.m_vecLods.GetSize() == 0) {
            for (int32_t start : {0, 16, 16, 16}) {
                CWater1::LOD lod;
                lod.iStartRow = start;
                lod.iEndRow = 32;
                lod.iSmoothRow = 28;
                sea.m_vecLods.Add(lod);
            }
        }
        return sea;
    }

    // What the camera's render list does for each queued water draw: bind
    // the effect, the textures and the streams, then call the surface back.
    void DrawFrame(CWater1& sea, TestCamera& camera)
    {
        sea.StartFrame(camera);
        sea.AddToRenderCycle(camera, 0, 0);
        sea.WaitForWorker(camera);
        DrawQueued(sea, camera);
    }
    // pOwner: the object the list calls back (the surface itself when null).
    void DrawQueued(CWater1& sea, TestCamera& camera, CAbstract3DObject* pOwner = nullptr)
    {
        float4x4 viewProj;
        camera.GetViewProjection(viewProj);
        for (const CWater1::WaterDraw& draw : sea.GetWaterDraws()) {
            ASSERT_TRUE(draw.pMaterial);
            RefPtr<API3DEffect> pEffect = draw.pMaterial->GetEffect(0);
            ASSERT_TRUE(pEffect);
            ASSERT_NE(pEffect, m_pApi->GetSharedEffect()) << draw.pMaterial->m_sName.c_str() << " did not build";
            pEffect->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
            uint32_t passes = 0;
            pEffect->SetDefaultTechnique();
            pEffect->Begin(&passes, 0);
            ASSERT_EQ(passes, 1u);
            pEffect->BeginPass(0);
            pEffect->SetTextureList(sea.GetTextureList());
            m_pApi->SetVertexDeclaration(pEffect->m_pDecl);
            m_pApi->SetVertexBuffer(sea.GetVertexBuffer(), 0, 0, sizeof(CWater1::GridVertex));
            m_pApi->SetIndexBuffer(sea.GetIndexBuffer());
            (pOwner ? *pOwner : static_cast<CAbstract3DObject&>(sea))
                .DrawQueuedItem(camera, pEffect.Get(), draw.dwKind, 0);
            pEffect->EndPass();
            pEffect->End();
        }
    }

    std::unique_ptr<CWaterObject> m_pWater;
};

} // namespace watertest
