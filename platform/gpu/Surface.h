#pragma once
// A surface: one face and level of a texture, or a standalone render-target
// or depth-stencil surface (which owns a one-level texture). The device's
// back buffer and default depth-stencil are standalone surfaces too.

#include "platform/gpu/Texture.h"

#include <memory>
#include <optional>

namespace gpu {

class Surface {
public:
    // A view of a texture's level; the texture must outlive the surface.
    static std::unique_ptr<Surface> OfTexture(Texture& texture, uint32_t face, uint32_t level);
    // The same view by value, to be kept without a heap allocation.
    static std::optional<Surface> ViewOf(Texture& texture, uint32_t face, uint32_t level);
    // A render-target (usage 1) or depth-stencil (usage 2) surface, with
    // `samples` per pixel when above 1 (see TextureDesc::samples).
    static std::unique_ptr<Surface> Create(uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                                           std::string* pError = nullptr, uint32_t samples = 0);

    Texture& GetTexture() const { return *m_pTexture; }
    uint32_t GetFace() const { return m_nFace; }
    uint32_t GetLevel() const { return m_nLevel; }
    bool GetDesc(LevelDesc& desc) const { return m_pTexture->GetLevelDesc(m_nLevel, desc); }
    bool IsDepth() const;

    bool Lock(LockedBox& box, uint32_t flags) { return m_pTexture->Lock(m_nFace, m_nLevel, box, flags); }
    bool Unlock() { return m_pTexture->Unlock(m_nFace, m_nLevel); }
    void MarkGpuWritten() { m_pTexture->MarkGpuWritten(m_nFace, m_nLevel); }
    // A copy of the texels in the surface's own format; false when it cannot
    // be locked or its format is unknown.
    bool ReadImage(Image& image);

private:
    Surface(Texture* pTexture, std::unique_ptr<Texture> owned, uint32_t face, uint32_t level)
        : m_pOwned(std::move(owned)), m_pTexture(pTexture), m_nFace(face), m_nLevel(level)
    {
    }

    std::unique_ptr<Texture> m_pOwned;
    Texture* m_pTexture;
    uint32_t m_nFace;
    uint32_t m_nLevel;
};

} // namespace gpu
