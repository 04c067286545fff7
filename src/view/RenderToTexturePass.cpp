/*
 * Runs an off-screen pass in a record handed in by reference: Create makes the target and effect,
 * AddObject collects meshes, and Render draws their matching subsets and then empties the list.
 * When creation fails the record keeps neither effect nor targets, which Render takes as nothing
 * to do. The device's current targets are shared state, so Render saves them first and puts them
 * back last.
 */
#include "view/RenderToTexturePass.h"

#include "config/FrameValues.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "view/TargetParams.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <cctype>

namespace {

constexpr uint32_t kPassBeginFlags = 6;

} // namespace

void RenderToTexturePass::Create(RenderToTexturePass& pass, uint32_t nWidth, uint32_t nHeight, uint32_t dwFormat,
                                 const float4& colour, const StringA& sEffectFile, const StringA& sFilter)
{
    // The old contents go before anything can fail, so a failed second Create leaves no part of
    // the earlier pass.
    pass.pEffect.Reset();
    pass.targets.Clear();
    pass.objects.SetSize(0);
    pass.sFilter = StringA();
    pass.clearColour = float4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!g_pAPI3D)
        return;
    RefPtr<API3DBaseTexture> pTarget;
    g_pAPI3D->CreateTextureDesc(pTarget, MakeTargetParams(nWidth, nHeight, dwFormat));
    if (!pTarget)
        return;
    pass.targets = RenderTargetSet(pTarget, true, -1);
    pass.pEffect = g_pAPI3D->GetEffect(sEffectFile, nullptr, 0);
    if (!pass.pEffect) {
        pass.targets.Clear();
        return;
    }
    pass.sFilter = sFilter;
    pass.clearColour = colour;
}

void RenderToTexturePass::AddObject(RenderToTexturePass& pass, CGameObject* pObject)
{
    if (pObject)
        pass.objects.Add(pObject);
}

bool RenderToTexturePass::PassesFilter(const StringA& sSubset, const StringA& sFilter)
{
    const uint32_t n = sFilter.GetLength();
    if (n == 0)
        return true;
    if (sSubset.GetLength() < n)
        return false;
    const char* pszName = sSubset.c_str();
    const char* pszFilter = sFilter.c_str();
    // Only the name is lowered, so the filter must be lower case already: "hull" accepts
    // "Hull_01". The cast matters because tolower is undefined for most negative char values.
    for (uint32_t i = 0; i < n; ++i)
        if (char(std::tolower(static_cast<unsigned char>(pszName[i]))) != pszFilter[i])
            return false;
    return true;
}

void RenderToTexturePass::Render(RenderToTexturePass& pass, ICamera& camera)
{
    if (CurrentFrame().bMissionLoading || !g_pAPI3D || !pass.pEffect || pass.targets.GetTargetCount() == 0)
        return;
    // A copy, since the switch below replaces the device's current set.
    const RenderTargetSet saved = g_pAPI3D->m_CurrentTargets;
    g_pAPI3D->SetRenderTarget(pass.targets, true);
    g_pAPI3D->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &pass.clearColour, 1.0f, 0, 0, nullptr);
    if (CRootObject* pRoot = CRootObject::Current())
        WorldServices::Get().MakeCurrentForDraw(*pRoot);
    API3DEffect& effect = *pass.pEffect;
    effect.SetDefaultTechnique();
    // One declaration, the effect's, serves all the subsets drawn below.
    g_pAPI3D->SetVertexDeclaration(effect.m_pDecl);
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, kPassBeginFlags);
    // Only the effect's first pass is drawn, whatever count Begin reports.
    effect.BeginPass(0);
    for (CGameObject* pObject : pass.objects) {
        const CSceneObject* pMesh = pObject->GetMesh();
        if (!pMesh)
            continue;
        for (uint32_t k = 0; k < pMesh->m_aSubsets.GetSize(); ++k) {
            const SceneObjectSubset& subset = pMesh->m_aSubsets[k];
            if (!PassesFilter(subset.m_sName, pass.sFilter))
                continue;
            for (const VertexStreamSlot& slot : subset.m_aStreams)
                g_pAPI3D->SetVertexBuffer(slot.pBuffer, uint32_t(slot.nStream), slot.dwOffset, slot.dwStride);
            g_pAPI3D->SetIndexBuffer(subset.m_pIndexBuffer);
            // Done for each subset, so that no draw starts from the previous one's world
            // transform.
            ResetWorldTransform();
            pObject->DrawQueuedItem(camera, &effect, 0, k);
        }
    }
    effect.EndPass();
    effect.End();
    pass.objects.SetSize(0);
    g_pAPI3D->SetRenderTarget(saved, true);
}
