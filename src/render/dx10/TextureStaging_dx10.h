#pragma once
// The staging texture of a Direct3D 10 texture's locks, kept as memory of
// level 0's shape. Classes with bit 0x100000 keep it from the first lock;
// classes with bit 0x200000 make it at each lock and drop it at the unlock.
// A lock hands out the staging memory, which holds the locked box at its
// origin (read from the device texture first for reading modes); the unlock
// writes exactly that box back into the locked level unless the mode only
// read.

#include "render/dx9/LevelLockStaging.h"

#include <cstdint>
#include <memory>
#include <vector>

class TextureStaging_dx10 : public LevelLockStaging {
public:
    static constexpr uint32_t kPermanentStaging = 0x100000;
    static constexpr uint32_t kPerLockStaging = 0x200000;

    // The staging for textures of an access class; null when their locks
    // map the device texture.
    static std::unique_ptr<TextureStaging_dx10> ForAccessClass(uint32_t dwAccessClass);

    explicit TextureStaging_dx10(bool bPerLock) : m_bPerLock(bPerLock) {}

    bool Lock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel, const LevelBox* pBox, uint32_t dwMode,
              API3DLockedBox& locked) override;
    bool Unlock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel) override;

    bool IsPerLock() const { return m_bPerLock; }
    bool HasStagingMemory() const { return !m_memory.empty(); }
    // What the last unlock wrote into the device texture, and how often.
    const LevelBox& GetLastUpload() const { return m_lastUpload; }
    uint32_t GetUploadCount() const { return m_nUploads; }

private:
    // Copies the box between the staging origin and its place in the level.
    bool CopyBox(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel, bool bToDevice);

    std::vector<uint8_t> m_memory;
    size_t m_rowPitch = 0;
    size_t m_slicePitch = 0;
    LevelBox m_box;
    uint32_t m_nFace = 0;
    uint32_t m_nLevel = 0;
    bool m_bPerLock = false;
    bool m_bLocked = false;
    bool m_bPendingUpload = false;
    LevelBox m_lastUpload;
    uint32_t m_nUploads = 0;
};
