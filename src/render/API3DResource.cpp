/*
 * Resolves surface levels and spreads the modified flag along the chain of owners.
 */
#include "render/API3DResource.h"

RefPtr<API3DBaseTexture> API3DBaseTexture::GetSurfaceLevel(uint32_t nLevel)
{
    m_bModified = 0;
    // Without an owner the texture itself is handed out, whatever level was asked for.
    if (!m_pOwner)
        return RefPtr<API3DBaseTexture>(this);
    if (m_pOwner->m_Params.MultiSampleType != 0 && nLevel != 0)
        return m_pOwner->GetSurfaceLevel(nLevel);
    return RefPtr<API3DBaseTexture>(m_pOwner);
}

void API3DBaseTexture::MarkModified()
{
    for (API3DBaseTexture* p = this; p; p = p->m_pOwner)
        p->m_bModified = 1;
}
