#include "scene/VQArchive.h"

#include <limits>

bool VQArchive::FindChunk(const VQChunkCursor& cursor, uint16_t wTag, VQChunkCursor& out)
{
    const uint8_t* pEnd = cursor.GetEnd();
    uint8_t* p = cursor.GetPayload();
    while (p < pEnd) {
        if (!VQChunkCursor::FitsBefore(p, pEnd)) {
            Fail();
            return false;
        }
        if (VQChunkCursor::ReadWord(p) == wTag) {
            out.Attach(p);
            return true;
        }
        p += VQChunkCursor::kHeaderSize + VQChunkCursor::ReadDword(p + 2);
    }
    return false;
}

void VQArchive::AddSize(uint64_t n) noexcept
{
    const uint64_t total = uint64_t(m_dwSize) + n;
    if (total > std::numeric_limits<uint32_t>::max()) {
        Fail();  // a file cannot hold more than its 32-bit length field says
        return;
    }
    m_dwSize = uint32_t(total);
}

bool VQArchive::HasRoom(uint64_t n) const noexcept
{
    const uint8_t* p = m_pCursor->GetPosition();
    return p <= m_pState->pLimit && n <= uint64_t(m_pState->pLimit - p);
}

bool VQArchive::Enter() noexcept
{
    if (m_pState->nDepth >= VQArchiveState::kMaxDepth) {
        Fail();
        return false;
    }
    ++m_pState->nDepth;
    return true;
}
