#pragma once
// The colour targets and depth-stencil surface a render pass draws into.
// A plain value: copies hold their own references to every target.

#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DSurface.h"

struct RenderTargetEntry {
    RefPtr<API3DBaseTexture> pTexture;
    int32_t nFace = -1;  // the cube face drawn into, -1 for none
    API3DLevelDesc Desc; // level 0 when the entry was made
};

class RenderTargetSet {
public:
    static constexpr uint32_t kDepthStencilFormat = 75; // 24-bit depth, 8-bit stencil

    RenderTargetSet() = default;
    RenderTargetSet(const RefPtr<API3DBaseTexture>& pTarget, const RefPtr<API3DSurface>& pDepthStencil, int32_t nFace);
    // With bCreateDepth, a new depth-stencil surface of the target's size and
    // multisampling from the graphics API (none when that fails).
    RenderTargetSet(const RefPtr<API3DBaseTexture>& pTarget, bool bCreateDepth, int32_t nFace);
    RenderTargetSet(const RenderTargetSet& other);
    RenderTargetSet& operator=(const RenderTargetSet& other);
    ~RenderTargetSet();

    // Returns the new entry's index.
    int32_t AddTarget(const RefPtr<API3DBaseTexture>& pTarget, int32_t nFace);
    // The one target and no depth, in the storage the set already has: a
    // set refilled every frame allocates nothing.
    void SetOnlyTarget(const RefPtr<API3DBaseTexture>& pTarget, int32_t nFace);
    void Clear();

    uint32_t GetTargetCount() const { return m_Targets.GetSize(); }
    // Unchecked: the caller keeps i below the count.
    const RefPtr<API3DBaseTexture>& GetTarget(uint32_t i) const { return m_Targets[i].pTexture; }
    int32_t GetTargetFace(uint32_t i) const { return m_Targets[i].nFace; }
    const API3DLevelDesc& GetTargetDesc(uint32_t i) const { return m_Targets[i].Desc; }
    const RefPtr<API3DSurface>& GetDepthStencil() const { return m_pDepthStencil; }
    void SetDepthStencil(const RefPtr<API3DSurface>& pSurface) { m_pDepthStencil = pSurface; }

    // True when both name the very same storage (not merely equal contents).
    bool SharesStorageWith(const RenderTargetSet& other) const
    {
        return m_Targets.GetData() == other.m_Targets.GetData() && &m_pDepthStencil == &other.m_pDepthStencil;
    }

private:
    ARRAY<RenderTargetEntry> m_Targets;
    RefPtr<API3DSurface> m_pDepthStencil;
};
