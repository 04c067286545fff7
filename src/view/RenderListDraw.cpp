/*
 * Draws the queued buckets of a render list, either for a camera's view or into a shadow map. Both
 * entry points pick a technique and vertex declaration for each bucket, then hand it to
 * DrawRenderBucketPasses, which binds textures, buffers and roots and lets each object draw
 * itself. The last root made current is carried from bucket to bucket, so a root is made current
 * again only when it changes. Nothing is drawn while a mission is loading or without a device.
 */
#include "view/RenderListDraw.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "view/ViewMatrix.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"
#include "world/ShadowPassRecord.h"
#include "world/WorldServices.h"

namespace {

// The passes of one bucket; the last bound root lives across buckets.
void DrawRenderBucketPasses(RenderBucket& bucket, ICamera& camera, CRootObject*& pLastRoot, bool bResetWorld)
{
    // The bucket must have an effect, and its technique must already be chosen, since Begin
    // reports the passes of the current technique.
    API3DEffect& effect = *bucket.m_pEffect;
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, 6);
    for (uint32_t nPass = 0; nPass < nPasses; ++nPass) {
        effect.BeginPass(nPass);
        // Every pass goes through all groups again: two passes over five queued draws call
        // DrawQueuedItem ten times.
        for (RenderTextureGroup& group : bucket.m_aGroups) {
            effect.SetTextureList(group.m_aTextures);
            for (QueuedDraw& draw : group.m_aDraws) {
                for (const VertexStreamSlot& slot : draw.m_aStreams)
                    g_pAPI3D->SetVertexBuffer(slot.pBuffer, uint32_t(slot.nStream), slot.dwOffset, slot.dwStride);
                if (draw.m_pIndexBuffer)
                    g_pAPI3D->SetIndexBuffer(draw.m_pIndexBuffer);
                // A null root is remembered too but makes nothing current, so the next draw with a
                // real root switches to it again.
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

} // namespace

void DrawRenderList(RenderList& list, ICamera& camera)
{
    const FrameValues& frame = CurrentFrame();
    if (frame.bMissionLoading || !g_pAPI3D)
        return;
    // Any of the four lowest flag bits asks for the pre-passes: flags 0x12 run them, 0x10 do not.
    // They run before the first bucket is drawn.
    if ((camera.GetPassFlags() & 0xFu) && frame.pEnvironment)
        frame.pEnvironment->RunPrePasses(camera);
    const ShadowPassRecord* pPass = camera.GetShadowPass();
    // A shadow pass without caster boxes counts as none, and its buckets then use the default
    // technique.
    const bool bShadowsCast = pPass && !pPass->m_aCasterBoxes.IsEmpty();
    CRootObject* pLastRoot = nullptr;
    for (uint32_t i = 0; i < list.GetBucketCount(); ++i) {
        RenderBucket& bucket = list.GetBucket(i);
        if (!bucket.m_pEffect)
            continue;
        // Both branches set a technique, because the effect may still have the one DrawCasterList
        // chose.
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
        // The view is the identity and the light's whole view-projection stands in as the
        // projection, so view times projection still equals mxViewProj, and the inverses match.
        // This must be set before the buckets draw. The counts are 12 floats for a 4x3 matrix and
        // 16 for a 4x4.
        const float4x3 identity = float4x3::Identity();
        const float4x4 inverse = InverseCofactor(pass.mxLightViewProj);
        pShared->SetValueByName("mxView", identity.Data(), 12);
        pShared->SetValueByName("mxProj", &pass.mxLightViewProj.m[0][0], 16);
        pShared->SetValueByName("mxViewProj", &pass.mxLightViewProj.m[0][0], 16);
        pShared->SetValueByName("mxInvView", identity.Data(), 12);
        pShared->SetValueByName("mxInvProj", &inverse.m[0][0], 16);
        const API3DHANDLE h = pShared->GetParameterByName("mxShadowMapGenerationTransform", API3DHANDLE::None());
        // The parameter is optional: a shared effect that lacks it is left as it is.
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
        // Unlike the camera's list, casters are drawn without resetting the world transform before
        // each item.
        DrawRenderBucketPasses(bucket, camera, pLastRoot, false);
    }
    pShared.Reset();
}
