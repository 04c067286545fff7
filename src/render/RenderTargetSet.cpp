/*
 * Builds and refills the list of colour targets plus one optional depth-stencil surface. The
 * constructors and AddTarget append entries, and each entry copies the texture's level 0
 * description at that moment, so later queries read the stored copy. SetOnlyTarget rewrites the
 * set in place, while Clear empties it.
 */
#include "render/RenderTargetSet.h"

#include "render/CAPID3D.h"

RenderTargetSet::RenderTargetSet(const RefPtr<API3DBaseTexture>& pTarget, const RefPtr<API3DSurface>& pDepthStencil,
                                 int32_t nFace)
    : m_pDepthStencil(pDepthStencil)
{
    AddTarget(pTarget, nFace);
}

RenderTargetSet::RenderTargetSet(const RefPtr<API3DBaseTexture>& pTarget, bool bCreateDepth, int32_t nFace)
{
    // The entry is added even for a null target, so the set has one entry whether or not a depth
    // surface follows.
    AddTarget(pTarget, nFace);
    if (!pTarget || !bCreateDepth || !g_pAPI3D)
        return;
    const TextureLoadParams& p = pTarget->m_Params;
    g_pAPI3D->CreateDepthStencilSurface(m_pDepthStencil, uint32_t(p.Width), uint32_t(p.Height), kDepthStencilFormat,
                                        p.MultiSampleType, p.MultiSampleQuality, true);
}

RenderTargetSet::RenderTargetSet(const RenderTargetSet& other)
    : m_Targets(other.m_Targets), m_pDepthStencil(other.m_pDepthStencil)
{
}

RenderTargetSet& RenderTargetSet::operator=(const RenderTargetSet& other)
{
    if (this != &other) {
        m_pDepthStencil = other.m_pDepthStencil;
        m_Targets = other.m_Targets;
    }
    return *this;
}

RenderTargetSet::~RenderTargetSet()
{
    m_pDepthStencil.Reset();
}

int32_t RenderTargetSet::AddTarget(const RefPtr<API3DBaseTexture>& pTarget, int32_t nFace)
{
    RenderTargetEntry entry;
    entry.pTexture = pTarget;
    entry.nFace = nFace;
    if (pTarget)
        pTarget->GetLevelDesc(0, entry.Desc);
    m_Targets.Add(std::move(entry));
    return int32_t(m_Targets.GetSize()) - 1;
}

void RenderTargetSet::SetOnlyTarget(const RefPtr<API3DBaseTexture>& pTarget, int32_t nFace)
{
    m_pDepthStencil.Reset();
    // Entry 0 may survive the resize with its old contents, so each field is written again below.
    // Without the Desc reset, a null target would keep the previous texture's description.
    m_Targets.SetSize(1);
    RenderTargetEntry& entry = m_Targets[0];
    entry.pTexture = pTarget;
    entry.nFace = nFace;
    entry.Desc = API3DLevelDesc();
    if (pTarget)
        pTarget->GetLevelDesc(0, entry.Desc);
}

void RenderTargetSet::Clear()
{
    m_Targets = ARRAY<RenderTargetEntry>();
    m_pDepthStencil.Reset();
}
