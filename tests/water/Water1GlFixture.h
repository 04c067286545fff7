#pragma once
#include "config/FrameValues.h"
#include "render/API3DEffect.h"
#include "render/EffectCache.h"
#include "render/ShaderConstantProviders.h"
#include "scene/SceneObjectRegistry.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "Water1TestRings.h"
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
        if (sea.m_vecLods.GetSize() == 0)
            AddNestingRings(sea);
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
        for (const CWater1::WaterDraw& draw : sea.GetWaterDraws()) {
            ASSERT_TRUE(draw.pMaterial);
            ASSERT_NO_FATAL_FAILURE(DrawItem(*draw.pMaterial, sea.GetTextureList(), sea.GetVertexBuffer(),
                                             sizeof(CWater1::GridVertex), sea.GetIndexBuffer(), camera,
                                             pOwner ? *pOwner : static_cast<CAbstract3DObject&>(sea), draw.dwKind, 0));
        }
    }
    // One queued draw: the material's effect bound with the textures and
    // the streams, then the owner called back with the kind and the index.
    void DrawItem(API3DMaterial& material, const ARRAY<RefPtr<API3DBaseTexture>>& textures,
                  const RefPtr<API3DVertexBuffer>& pVertices, uint32_t dwStride,
                  const RefPtr<API3DIndexBuffer>& pIndices, TestCamera& camera, CAbstract3DObject& owner,
                  uint32_t dwKind, uint32_t dwIndex)
    {
        RefPtr<API3DEffect> pEffect = material.GetEffect(0);
        ASSERT_TRUE(pEffect);
        ASSERT_NE(pEffect, m_pApi->GetSharedEffect()) << material.m_sName.c_str() << " did not build";
        float4x4 viewProj;
        camera.GetViewProjection(viewProj);
        pEffect->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
        uint32_t passes = 0;
        pEffect->SetDefaultTechnique();
        pEffect->Begin(&passes, 0);
        ASSERT_EQ(passes, 1u);
        pEffect->BeginPass(0);
        pEffect->SetTextureList(textures);
        m_pApi->SetVertexDeclaration(pEffect->m_pDecl);
        m_pApi->SetVertexBuffer(pVertices, 0, 0, dwStride);
        m_pApi->SetIndexBuffer(pIndices);
        owner.DrawQueuedItem(camera, pEffect.Get(), dwKind, dwIndex);
        pEffect->EndPass();
        pEffect->End();
    }

    std::unique_ptr<CWaterObject> m_pWater;
};

} // namespace watertest
