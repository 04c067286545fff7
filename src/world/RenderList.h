#pragma once
// What a camera collects of the objects it sees in one frame: draws grouped
// by effect variant (and whether it receives shadows), inside an effect by
// the set of textures they share. A camera sorts its list by the effects'
// render priorities and draws it in one sweep, handing every draw back to
// the object that queued it. Lists keep their storage from frame to frame.

#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "scene/SceneObjectSubset.h"

#include "core/Array.h"
#include "core/RefPtr.h"

#include <cstdint>

class CAbstract3DObject;
class CRootObject;

using TextureRefArray = ARRAY<RefPtr<API3DBaseTexture>>;
using StreamSlotArray = ARRAY<VertexStreamSlot>;

struct QueuedDraw {
    StreamSlotArray m_aStreams;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    CAbstract3DObject* m_pObject = nullptr;
    CRootObject* m_pRoot = nullptr;
    uint32_t m_dwParam1 = 0;
    uint32_t m_dwParam2 = 0;
};

struct RenderTextureGroup {
    TextureRefArray m_aTextures;   // bound to "TEX_0".."TEX_7"; entries may be null
    ARRAY<QueuedDraw> m_aDraws;
};

struct RenderBucket {
    ARRAY<RenderTextureGroup> m_aGroups;
    API3DEffect* m_pEffect = nullptr;   // kept alive by its material's variants
    bool m_bUseShadowMap = false;
};

class RenderList {
public:
    // Empties the list: the references are let go, the storage is kept.
    void Reset();
    bool IsEmpty() const noexcept { return m_aBuckets.IsEmpty(); }
    uint32_t GetBucketCount() const noexcept { return m_aBuckets.GetSize(); }
    RenderBucket& GetBucket(uint32_t i) noexcept { return m_aBuckets[i]; }
    const RenderBucket& GetBucket(uint32_t i) const noexcept { return m_aBuckets[i]; }
    // Ascending render priority; buckets of equal priority in no set order.
    void Sort();

    // The bucket of an effect and shadow key, appended when missing.
    RenderBucket& FindOrAddBucket(API3DEffect* pEffect, bool bUseShadowMap);
    // The first group the textures fit, or a new one; the textures merged in.
    static RenderTextureGroup& FindOrAddGroup(RenderBucket& bucket, const TextureRefArray& textures);
    static QueuedDraw& AddDraw(RenderTextureGroup& group);

private:
    ARRAY<RenderBucket> m_aBuckets;
};

// Queues one draw; nothing for a null object or a material without the
// effect variant of the mask. The mask's top bit asks for shadow receiving.
void SubmitDraw(RenderList& list, const RefPtr<API3DMaterial>& pMaterial, uint32_t dwMask,
                const TextureRefArray& textures, const StreamSlotArray& streams,
                const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                uint32_t dwParam1, uint32_t dwParam2);
// With one stream slot.
void SubmitDrawStream(RenderList& list, const RefPtr<API3DMaterial>& pMaterial, const TextureRefArray& textures,
                      const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                      uint32_t dwParam1, uint32_t dwParam2, uint32_t dwMask, const VertexStreamSlot& slot);
// With one stream slot, no textures and param2 0.
void SubmitDrawSlot(RenderList& list, const RefPtr<API3DMaterial>& pMaterial,
                    const RefPtr<API3DIndexBuffer>& pIndexBuffer, CAbstract3DObject* pObject, CRootObject* pRoot,
                    uint32_t dwParam1, uint32_t dwMask, const VertexStreamSlot& slot);
// With one stream slot and one texture; mask and params 0.
void SubmitDrawSlotTexture(RenderList& list, const RefPtr<API3DMaterial>& pMaterial,
                           const RefPtr<API3DBaseTexture>& pTexture, const RefPtr<API3DIndexBuffer>& pIndexBuffer,
                           CAbstract3DObject* pObject, CRootObject* pRoot, const VertexStreamSlot& slot);

// -1, 0 or 1 by the effects' render priorities, smaller first.
int CompareBucketPriority(const RenderBucket& a, const RenderBucket& b);
