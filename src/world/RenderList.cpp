/*
 * Collects a frame's draws in a tree: buckets by effect and shadow key, texture groups inside
 * them, and queued draws inside those. SubmitDraw walks down the tree, adding what is missing, and
 * fills one draw; the short forms wrap their single stream or texture in per-thread arrays and end
 * up there too. Sorting belongs after the last submission and Reset before the next frame. Slots
 * are reused, so whoever takes one must clear or overwrite its old contents.
 */
#include "world/RenderList.h"

#include <algorithm>

namespace {

// Grows an array by one, reusing a retained slot when there is one, so that
// a list filled every frame allocates nothing once it has grown.
template <class T>
T& AppendRenderListSlot(ARRAY<T>& array)
{
    // A reused slot may still hold what an earlier frame left in it. When the array is full it has
    // to grow, which can invalidate references to its other elements.
    const uint32_t n = array.GetSize();
    if (n < array.GetCapacity()) {
        array.SetSize(n + 1);
        return array[n];
    }
    return *array.AddNew();
}

// Textures clash only where both sides have one in the same slot and the two differ. A group
// holding {A, null} accepts {A, B} and {null, C} but refuses {B}; a draw without textures fits any
// group.
bool RenderGroupAccepts(const RenderTextureGroup& group, const TextureRefArray& textures)
{
    for (uint32_t j = 0; j < textures.GetSize(); ++j) {
        if (j >= group.m_aTextures.GetSize() || !textures[j] || !group.m_aTextures[j])
            continue;
        if (textures[j].Get() != group.m_aTextures[j].Get())
            return false;
    }
    return true;
}

} // namespace

void RenderList::Reset()
{
    // References are dropped before each size goes to 0, because these loops reach only the slots
    // in use. A slot cut off earlier would keep its texture or buffer alive until it was reused.
    for (RenderBucket& bucket : m_aBuckets) {
        for (RenderTextureGroup& group : bucket.m_aGroups) {
            for (RefPtr<API3DBaseTexture>& pTexture : group.m_aTextures)
                pTexture.Reset();
            group.m_aTextures.SetSize(0);
            for (QueuedDraw& draw : group.m_aDraws) {
                draw.m_pIndexBuffer.Reset();
                for (VertexStreamSlot& slot : draw.m_aStreams)
                    slot.pBuffer.Reset();
                draw.m_aStreams.SetSize(0);
            }
            group.m_aDraws.SetSize(0);
        }
        bucket.m_aGroups.SetSize(0);
    }
    m_aBuckets.SetSize(0);
}

void RenderList::Sort()
{
    // This moves whole buckets, so a bucket or group reference taken before the sort may name
    // another one afterwards.
    std::sort(m_aBuckets.begin(), m_aBuckets.end(),
              [](const RenderBucket& a, const RenderBucket& b) { return CompareBucketPriority(a, b) < 0; });
}

RenderBucket& RenderList::FindOrAddBucket(API3DEffect* pEffect, bool bUseShadowMap)
{
    // Effects are matched by address. The bucket takes no reference of its own on the effect.
    for (RenderBucket& bucket : m_aBuckets)
        if (bucket.m_pEffect == pEffect && bucket.m_bUseShadowMap == bUseShadowMap)
            return bucket;
    RenderBucket& bucket = AppendRenderListSlot(m_aBuckets);
    // The slot may come from an earlier frame, so its groups are cut and both key fields are set
    // anew.
    bucket.m_aGroups.SetSize(0);
    bucket.m_pEffect = pEffect;
    bucket.m_bUseShadowMap = bUseShadowMap;
    return bucket;
}

RenderTextureGroup& RenderList::FindOrAddGroup(RenderBucket& bucket, const TextureRefArray& textures)
{
    RenderTextureGroup* pGroup = nullptr;
    // The first group that fits is taken, even if a later one matches more textures.
    for (RenderTextureGroup& group : bucket.m_aGroups)
        if (RenderGroupAccepts(group, textures)) {
            pGroup = &group;
            break;
        }
    if (!pGroup) {
        pGroup = &AppendRenderListSlot(bucket.m_aGroups);
        pGroup->m_aTextures.SetSize(0);
        pGroup->m_aDraws.SetSize(0);
    }
    // Merging only fills gaps, since an accepted group already agrees wherever both have a
    // texture. Filling one narrows what the group accepts later: {A} merged with {null, B} becomes
    // {A, B} and then refuses {null, C}.
    for (uint32_t j = 0; j < textures.GetSize(); ++j) {
        if (!textures[j])
            continue;
        // Pads with nulls up to slot j; {null, T} in a new group gives two slots. The Reset clears
        // a texture left in a reused slot.
        while (pGroup->m_aTextures.GetSize() <= j)
            AppendRenderListSlot(pGroup->m_aTextures).Reset();
        pGroup->m_aTextures[j] = textures[j];
    }
    return *pGroup;
}

QueuedDraw& RenderList::AddDraw(RenderTextureGroup& group)
{
    // The draw may carry values from an earlier frame, so the caller has to assign every field, as
    // SubmitDraw does.
    return AppendRenderListSlot(group.m_aDraws);
}

void SubmitDraw(RenderList& list, const RefPtr<API3DMaterial>& pMaterial, uint32_t dwMask,
                const TextureRefArray& textures, const StreamSlotArray& streams,
                const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                uint32_t dwParam1, uint32_t dwParam2)
{
    // Both this check and the effect check come before the list is touched, so a refused draw
    // leaves no empty bucket behind.
    if (!pObject || !pMaterial)
        return;
    const RefPtr<API3DEffect> pEffect = pMaterial->GetEffect(dwMask);
    if (!pEffect)
        return;
    // A draw that asks for shadows from an effect without a shadow-map technique shares the bucket
    // of the draws that do not ask.
    const bool bShadowKey = (dwMask & 0x80000000u) != 0 && pEffect->m_pUseShadowMapTechnique != nullptr;
    RenderBucket& bucket = list.FindOrAddBucket(pEffect.Get(), bShadowKey);
    RenderTextureGroup& group = RenderList::FindOrAddGroup(bucket, textures);
    QueuedDraw& draw = RenderList::AddDraw(group);
    draw.m_aStreams = streams;
    draw.m_pIndexBuffer = pIndexBuffer;
    draw.m_pObject = pObject;
    draw.m_pRoot = pRoot;
    draw.m_dwParam1 = dwParam1;
    draw.m_dwParam2 = dwParam2;
}

namespace {

// One-element arrays of the short forms, kept so they allocate only once.
StreamSlotArray& RenderListSingleSlot(const VertexStreamSlot& slot)
{
    // One array per thread, so threads do not disturb each other. The returned reference holds
    // this slot only until the next call on the same thread.
    static thread_local StreamSlotArray s_slot;
    s_slot.SetSize(0);
    AppendRenderListSlot(s_slot) = slot;
    return s_slot;
}

const TextureRefArray& RenderListNoTextures()
{
    static const TextureRefArray s_none;
    return s_none;
}

} // namespace

void SubmitDrawStream(RenderList& list, const RefPtr<API3DMaterial>& pMaterial, const TextureRefArray& textures,
                      const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                      uint32_t dwParam1, uint32_t dwParam2, uint32_t dwMask, const VertexStreamSlot& slot)
{
    StreamSlotArray& streams = RenderListSingleSlot(slot);
    SubmitDraw(list, pMaterial, dwMask, textures, streams, pIndexBuffer, pObject, pRoot, dwParam1, dwParam2);
    // Lets go of the vertex buffer, which the per-thread array would otherwise keep alive until
    // the next call on this thread.
    streams[0].pBuffer.Reset();
}

void SubmitDrawSlot(RenderList& list, const RefPtr<API3DMaterial>& pMaterial,
                    const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                    uint32_t dwParam1, uint32_t dwMask, const VertexStreamSlot& slot)
{
    SubmitDrawStream(list, pMaterial, RenderListNoTextures(), pIndexBuffer, pObject, pRoot, dwParam1, 0, dwMask, slot);
}

void SubmitDrawSlotTexture(RenderList& list, const RefPtr<API3DMaterial>& pMaterial,
                           const RefPtr<API3DBaseTexture>& pTexture, const RefPtr<API3DIndexBuffer>& pIndexBuffer,
                           CAbstract3DObject* pObject, CRootObject* pRoot, const VertexStreamSlot& slot)
{
    // Separate from the stream array, as both are in use during the same submission.
    static thread_local TextureRefArray s_texture;
    s_texture.SetSize(0);
    AppendRenderListSlot(s_texture) = pTexture;
    SubmitDrawStream(list, pMaterial, s_texture, pIndexBuffer, pObject, pRoot, 0, 0, 0, slot);
    // As with the stream slot, the static array must not hold on to the texture between calls.
    s_texture[0].Reset();
}

int CompareBucketPriority(const RenderBucket& a, const RenderBucket& b)
{
    // A bucket without an effect gets the largest float as its priority and so sorts behind those
    // with smaller ones.
    const float fa = a.m_pEffect ? a.m_pEffect->m_fRenderPriority : 3.402823466e38f;
    const float fb = b.m_pEffect ? b.m_pEffect->m_fRenderPriority : 3.402823466e38f;
    return fa < fb ? -1 : (fb < fa ? 1 : 0);
}
