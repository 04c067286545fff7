#include "scene/XSubsetPRTInfo.h"

#include "scene/VQChunk.h"

void XSubsetPRTInfo::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_dwFlags, ar);
    if (!(m_dwFlags & kHasParameters))
        return;
    // Tag 2: an address and a count of the writing process; read nothing
    // from it, write an empty reference.
    if (!ar.IsReading()) {
        uint32_t noTable[2] = {0, 0};
        if (ar.IsWriting())
            VQChunk::WriteField(2, ar, noTable, sizeof noTable);
        else
            ar.AddSize(VQChunkCursor::kHeaderSize + sizeof noTable);
    }
    VQChunk::TransferDword(3, m_dwPrtParam0, ar);
    VQChunk::TransferDword(4, m_dwPrtParam1, ar);
}
