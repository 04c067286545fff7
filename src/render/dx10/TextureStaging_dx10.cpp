/*
 * Gives texture locks a block of CPU memory in place of the mapped device texture. Lock sizes the
 * memory from level 0, records the box, face and level, and for reading modes fills it through
 * CopyBox. Unlock runs CopyBox the other way with that same record, so one object serves one lock
 * at a time and the unlock has to name the face and level that were locked.
 */
#include "render/dx10/TextureStaging_dx10.h"

#include "platform/gpu/Formats.h"
#include "platform/gpu/Texture.h"
#include "render/API3DResource.h"
#include "render/dx10/ResourceConversions_dx10.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<TextureStaging_dx10> TextureStaging_dx10::ForAccessClass(uint32_t dwAccessClass)
{
    // The permanent bit is tested first, so a class carrying both bits keeps its memory between
    // locks.
    if (dwAccessClass & kPermanentStaging)
        return std::make_unique<TextureStaging_dx10>(false);
    if (dwAccessClass & kPerLockStaging)
        return std::make_unique<TextureStaging_dx10>(true);
    return nullptr;
}

bool TextureStaging_dx10::Lock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel, const LevelBox* pBox,
                               uint32_t dwMode, API3DLockedBox& locked)
{
    locked = API3DLockedBox{};
    gpu::LevelDesc level, first;
    // A second lock is refused until the unlock, because the box, pitches and memory describe a
    // single lock.
    if (m_bLocked || dx10::MapTypeOfLockMode(dwMode) == dx10::MapType::Invalid || nFace >= texture.GetFaceCount() ||
        !texture.GetLevelDesc(nLevel, level) || !texture.GetLevelDesc(0, first))
        return false;
    const LevelBox whole{0, 0, 0, level.width, level.height, level.depth};
    const LevelBox box = pBox ? *pBox : whole;
    // Empty, inverted or overhanging boxes stop here, before the recorded state changes. CopyBox
    // relies on this: its unsigned differences would wrap otherwise.
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > level.width ||
        box.bottom > level.height || box.back > level.depth)
        return false;
    // Level 0's shape, one slice of it per slice of the level.
    const gpu::FormatInfo& format = texture.GetFormatInfo();
    // The pitches follow level 0 even when a smaller level is locked, so callers must step by the
    // returned pitches and not by the level's width.
    m_rowPitch = gpu::RowPitch(format, first.width);
    m_slicePitch = m_rowPitch * gpu::RowCount(format, first.height);
    m_memory.resize(m_slicePitch * std::max(first.depth, 1u));
    m_box = box;
    m_nFace = nFace;
    m_nLevel = nLevel;
    // m_bLocked is still false here, so a failed read leaves the object open for another Lock.
    if (dx10::IsReadingMode(dwMode) && !CopyBox(texture, nFace, nLevel, false))
        return false;
    m_bPendingUpload = !dx10::IsReadOnlyMode(dwMode);
    m_bLocked = true;
    locked = API3DLockedBox{m_memory.data(), int32_t(m_rowPitch), int32_t(m_slicePitch)};
    return true;
}

bool TextureStaging_dx10::Unlock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel)
{
    if (!m_bLocked || nFace != m_nFace || nLevel != m_nLevel)
        return false;
    m_bLocked = false;
    bool ok = true;
    // A failed upload still ends the lock, but m_lastUpload and m_nUploads keep describing the
    // last one that succeeded.
    if (m_bPendingUpload) {
        ok = CopyBox(texture, nFace, nLevel, true);
        if (ok) {
            m_lastUpload = m_box;
            ++m_nUploads;
        }
        m_bPendingUpload = false;
    }
    // Swapping with an empty vector gives the storage back; clear() would keep the capacity.
    if (m_bPerLock)
        std::vector<uint8_t>().swap(m_memory);
    return ok;
}

bool TextureStaging_dx10::CopyBox(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel, bool bToDevice)
{
    gpu::LockedBox device;
    if (!texture.Lock(nFace, nLevel, device, bToDevice ? 0u : uint32_t(gpu::LOCK_READONLY)))
        return false;
    const gpu::FormatInfo& format = texture.GetFormatInfo();
    // Compressed formats are copied in whole blocks of 4 texels, with the box widened outwards:
    // left 5 and right 10 give x0 = 1 and x1 = 3, so blocks 1 and 2 are copied.
    const uint32_t block = format.compressed ? 4 : 1;
    const size_t x0 = m_box.left / block, x1 = (m_box.right + block - 1) / block;
    const size_t y0 = m_box.top / block, y1 = (m_box.bottom + block - 1) / block;
    const size_t rowBytes = (x1 - x0) * format.bytes;
    auto* pDevice = static_cast<uint8_t*>(device.pBits);
    for (uint32_t z = m_box.front; z < m_box.back; ++z) {
        uint8_t* pSlice = pDevice + size_t(z) * size_t(device.slicePitch);
        // The device side is addressed from the level's origin and the staging side from the
        // box's, hence the subtraction of front here and of y0 below.
        uint8_t* pStaged = m_memory.data() + size_t(z - m_box.front) * m_slicePitch;
        for (size_t y = y0; y < y1; ++y) {
            uint8_t* pAt = pSlice + y * size_t(device.rowPitch) + x0 * format.bytes;
            uint8_t* pRow = pStaged + (y - y0) * m_rowPitch;
            if (bToDevice)
                std::memcpy(pAt, pRow, rowBytes);
            else
                std::memcpy(pRow, pAt, rowBytes);
        }
    }
    return texture.Unlock(nFace, nLevel);
}
