#pragma once
// A volume: one level of a volume texture, all its slices.

#include "platform/gpu/Texture.h"

#include <memory>

namespace gpu {

class Volume {
public:
    // A view of a volume texture's level (null for another kind of texture or
    // a level it does not have); the texture must outlive the volume.
    static std::unique_ptr<Volume> OfTexture(Texture& texture, uint32_t level);

    Texture& GetTexture() const { return *m_pTexture; }
    uint32_t GetLevel() const { return m_nLevel; }
    bool GetDesc(LevelDesc& desc) const { return m_pTexture->GetLevelDesc(m_nLevel, desc); }
    bool Lock(LockedBox& box, uint32_t flags) { return m_pTexture->Lock(0, m_nLevel, box, flags); }
    bool Unlock() { return m_pTexture->Unlock(0, m_nLevel); }

private:
    Volume(Texture* pTexture, uint32_t level) : m_pTexture(pTexture), m_nLevel(level) {}

    Texture* m_pTexture;
    uint32_t m_nLevel;
};

} // namespace gpu
