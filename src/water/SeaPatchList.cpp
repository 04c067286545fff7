/*
 * Keeps patches in slots that outlast the frame: the first m_nUsed are handed out, and a slot is
 * recycled when it is taken back, so Add returns it without clearing it again.
 */
#include "water/SeaPatchList.h"

SEA_PATCH& SeaPatchList::Add()
{
    if (m_nUsed == m_Slots.size())
        m_Slots.push_back(std::make_unique<SEA_PATCH>());
    SEA_PATCH& patch = *m_Slots[m_nUsed];
    patch.nListIndex = uint32_t(m_nUsed);
    ++m_nUsed;
    return patch;
}

void SeaPatchList::RemoveLast()
{
    if (m_nUsed == 0)
        return;
    --m_nUsed;
    Recycle(*m_Slots[m_nUsed]);
}

void SeaPatchList::Clear()
{
    for (size_t i = 0; i < m_nUsed; ++i)
        Recycle(*m_Slots[i]);
    m_nUsed = 0;
}

void SeaPatchList::Release()
{
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_nUsed = 0;
}

void SeaPatchList::Recycle(SEA_PATCH& patch)
{
    patch.dwFlags = patch.dwFirstIndex = patch.nTriangles = patch.dwRect = 0;
    patch.fSortKey = 0.0f;
    for (SEA_PATCH_PASS& pass : patch.passes) {
        // Drops the material's reference now rather than when the slot is next filled.
        pass.pMaterial.Reset();
        pass.dwArgs = {};
        if (pass.pValues)
            pass.pValues->SetSize(0);
        // The slots beyond the count would keep their textures alive.
        for (RefPtr<API3DBaseTexture>& pTexture : pass.aTextures)
            pTexture.Reset();
        // Follows the resets, because the loop above reaches only slots within the count.
        pass.aTextures.SetSize(0);
    }
}
