#pragma once
// What the three Direct3D 9 texture kinds share: the device texture, made
// empty from a description or loaded from the resource's file with the
// parameters resolved against it, level descriptions, locks and level
// surfaces.

#include "platform/gpu/Image.h"
#include "render/dx9/API3DResource_dx9c.h"
#include "render/dx9/LevelLockStaging.h"

#include <memory>

namespace gpu {
class Texture;
}

class API3DBaseTexture_dx9c : public virtual API3DBaseTexture, public API3DResource_dx9c {
public:
    // An empty path makes the texture from the description; otherwise the
    // file is loaded (its ".dds" form in the game data when there is one).
    API3DBaseTexture_dx9c(gpu::ResourceType type, const StringA& sPath, const TextureLoadParams& params);
    ~API3DBaseTexture_dx9c() override;

    bool Restore() override;
    void ReleaseDeviceObject() override;
    bool IsCreated() const override { return m_pTexture != nullptr; }
    bool CreateDeviceObject() override { return EnsureCreated(); }
    uint32_t GetLevelCount() const override;
    void ReleaseDeviceTexture() override { ReleaseDeviceObject(); }
    bool GetLevelDesc(uint32_t nLevel, API3DLevelDesc& desc) const override;
    API3DBaseTexture_dx9c* AsBaseTextureDx9c() override { return this; }

    gpu::ResourceType GetResourceType() const { return m_type; }
    // The device texture, created when missing; null when it cannot be.
    gpu::Texture* GetDeviceTexture();

    // The name given to textures made from a description.
    static const char* CreatedName(gpu::ResourceType type);

    // Locks through the staging from now on (kept for the texture's life);
    // null goes back to mapping the device texture.
    void SetLockStaging(std::unique_ptr<LevelLockStaging> pStaging) { m_pStaging = std::move(pStaging); }
    LevelLockStaging* GetLockStaging() const { return m_pStaging.get(); }

protected:
    bool LockLevel(uint32_t nFace, uint32_t nLevel, const API3DRect* pRect, uint32_t dwMode, API3DLockedBox& box);
    // A box of a volume's level; only staged locks take it whole, others
    // lock its rectangle and step to its front slice.
    bool LockLevelBox(uint32_t nLevel, const LevelBox* pBox, uint32_t dwMode, API3DLockedBox& box);
    bool UnlockLevel(uint32_t nFace, uint32_t nLevel);
    // A new surface object of one face's level, handed out uncached.
    RefPtr<API3DBaseTexture> MakeLevelSurface(uint32_t nFace, uint32_t nLevel);

private:
    bool RestoreFromFile();
    bool RestoreEmpty();
    void CopyInitialData(const TextureInitialData* pData);

    gpu::ResourceType m_type;
    std::unique_ptr<gpu::Texture> m_pTexture;
    std::unique_ptr<LevelLockStaging> m_pStaging;
};
