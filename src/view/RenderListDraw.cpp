#include "view/RenderListDraw.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"
#include "world/ShadowPassRecord.h"
#include "world/WorldServices.h"

#include <cmath>

namespace {

// The passes of one bucket; the last bound root lives across buckets.
void DrawRenderBucketPasses(RenderBucket& bucket, ICamera& camera, CRootObject*& pLastRoot, bool bResetWorld)
{
    API3DEffect& effect = *bucket.m_pEffect;
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, 6);
    for (uint32_t nPass = 0; nPass < nPasses; ++nPass) {
        effect.BeginPass(nPass);
        for (RenderTextureGroup& group : bucket.m_aGroups) {
            effect.SetTextureList(group.m_aTextures);
            for (QueuedDraw& draw : group.m_aDraws) {
                for (const VertexStreamSlot& slot : draw.m_aStreams)
                    g_pAPI3D->SetVertexBuffer(slot.pBuffer, uint32_t(slot.nStream), slot.dwOffset, slot.dwStride);
                if (draw.m_pIndexBuffer)
                    g_pAPI3D->SetIndexBuffer(draw.m_pIndexBuffer);
                if (draw.m_pRoot != pLastRoot) {
                    pLastRoot = draw.m_pRoot;
                    if (pLastRoot)
                        WorldServices::Get().MakeCurrentForDraw(*pLastRoot);
                }
                if (bResetWorld)
                    ResetWorldTransform();
                if (draw.m_pObject)
                    draw.m_pObject->DrawQueuedItem(camera, &effect, draw.m_dwParam1, draw.m_dwParam2);
            }
        }
        effect.EndPass();
    }
    effect.End();
}

// The inverse by cofactors, scaled by sign(det) / max(|det|, 1e-20): a
// singular matrix gives the zero matrix.
float4x4 ShadowSweepInverse(const float4x4& a)
{
    const auto& m = a.m;
    float inv[16];
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    inv[0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
    inv[1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
    inv[2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
    inv[3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;
    inv[4] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
    inv[5] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
    inv[6] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
    inv[7] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
    inv[8] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
    inv[9] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
    inv[10] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
    inv[11] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;
    inv[12] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
    inv[13] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
    inv[14] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
    inv[15] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
    const float fSign = det > 0.0f ? 1.0f : (det < 0.0f ? -1.0f : 0.0f);
    const float fScale = fSign / std::fmax(std::fabs(det), 1e-20f);
    float4x4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i / 4][i % 4] = inv[i] * fScale;
    return out;
}

} // namespace

void DrawRenderList(RenderList& list, ICamera& camera)
{
    const FrameValues& frame = CurrentFrame();
    if (frame.bMissionLoading || !g_pAPI3D)
        return;
    if ((camera.GetPassFlags() & 0xFu) && frame.pEnvironment)
        frame.pEnvironment->RunPrePasses(camera);
    const ShadowPassRecord* pPass = camera.GetShadowPass();
    const bool bShadowsCast = pPass && !pPass->m_aCasterBoxes.IsEmpty();
    CRootObject* pLastRoot = nullptr;
    for (uint32_t i = 0; i < list.GetBucketCount(); ++i) {
        RenderBucket& bucket = list.GetBucket(i);
        if (!bucket.m_pEffect)
            continue;
        if (bucket.m_bUseShadowMap && bShadowsCast)
            bucket.m_pEffect->SetUseShadowMapTechnique();
        else
            bucket.m_pEffect->SetDefaultTechnique();
        g_pAPI3D->SetVertexDeclaration(bucket.m_pEffect->m_pDecl);
        DrawRenderBucketPasses(bucket, camera, pLastRoot, true);
    }
}

void DrawCasterList(RenderList& list, ICamera& camera, const ShadowPassRecord& pass)
{
    if (CurrentFrame().bMissionLoading || !g_pAPI3D)
        return;
    RefPtr<API3DEffect> pShared = g_pAPI3D->GetSharedEffect();
    if (pShared) {
        const float4x3 identity = float4x3::Identity();
        const float4x4 inverse = ShadowSweepInverse(pass.mxLightViewProj);
        pShared->SetValueByName("mxView", identity.Data(), 12);
        pShared->SetValueByName("mxProj", &pass.mxLightViewProj.m[0][0], 16);
        pShared->SetValueByName("mxViewProj", &pass.mxLightViewProj.m[0][0], 16);
        pShared->SetValueByName("mxInvView", identity.Data(), 12);
        pShared->SetValueByName("mxInvProj", &inverse.m[0][0], 16);
        const API3DHANDLE h = pShared->GetParameterByName("mxShadowMapGenerationTransform", API3DHANDLE::None());
        if (h.IsValid())
            pShared->SetMatrix(h, pass.mxGenerationTransform);
    }
    CRootObject* pLastRoot = nullptr;
    for (uint32_t i = 0; i < list.GetBucketCount(); ++i) {
        RenderBucket& bucket = list.GetBucket(i);
        if (!bucket.m_pEffect)
            continue;
        bucket.m_pEffect->SetGenShadowMapTechnique();
        g_pAPI3D->SetVertexDeclaration(bucket.m_pEffect->m_pDecl);
        DrawRenderBucketPasses(bucket, camera, pLastRoot, false);
    }
    pShared.Reset();
}
