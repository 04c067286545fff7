/*
 * Looks up child chunks by tag and keeps the failure state that a whole transfer shares. A
 * record's archive and those of its nested records point to one VQArchiveState, so a failure at
 * any depth stops them all. The measured size is not shared: each archive counts its own. Fault
 * text is stored only for the first failure, and only while pBase is set.
 */
#include "scene/VQArchive.h"

#include "scene/VQStruct.h"

#include <limits>

bool VQArchive::FindChunk(const VQChunkCursor& cursor, uint16_t wTag, VQChunkCursor& out)
{
    const uint8_t* pEnd = cursor.GetEnd();
    uint8_t* p = cursor.GetPayload();
    // The scan starts at the payload for each lookup, so fields may lie in any order. Reaching the
    // end without a match returns false but does not fail the archive.
    while (p < pEnd) {
        if (!VQChunkCursor::FitsBefore(p, pEnd)) {
            FailOverrun(cursor, p);
            return false;
        }
        if (VQChunkCursor::ReadWord(p) == wTag) {
            out.Attach(p);
            return true;
        }
        // Steps over header and payload: a child with 8 payload bytes moves p by 14. The fit check
        // above keeps p from passing pEnd.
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
    // Compares n with the bytes left instead of adding it to the pointer, so a huge n cannot wrap.
    return p <= m_pState->pLimit && n <= uint64_t(m_pState->pLimit - p);
}

bool VQArchive::Enter() noexcept
{
    if (m_pState->nDepth >= VQArchiveState::kMaxDepth) {
        if (!m_pState->bFailed && m_pState->pBase)
            m_pState->sFault = FormatString("records nest deeper than %u levels", VQArchiveState::kMaxDepth);
        Fail();
        return false;
    }
    // Only a successful Enter raises the depth, so a caller that gets false must not call Leave.
    ++m_pState->nDepth;
    return true;
}

void VQArchive::TrimName(StringA& sName) const
{
    if (m_pState->bTrimNames)
        TrimExportedName(sName);
}

void VQArchive::Fail(const uint8_t* pChunk, const StringA& sWhat)
{
    if (!m_pState->bFailed && m_pState->pBase && pChunk)
        m_pState->sFault = FormatString("chunk %u at offset %zu %s", unsigned(VQChunkCursor::ReadWord(pChunk)),
                                        size_t(pChunk - m_pState->pBase), sWhat.c_str());
    Fail();
}

void VQArchive::FailOverrun(const VQChunkCursor& parent, const uint8_t* pChild)
{
    const size_t nLeft = size_t(parent.GetEnd() - pChild);
    const size_t nOffset = m_pState->pBase ? size_t(pChild - m_pState->pBase) : 0;
    // A parent that ends where the bytes of a cut file end: cut short.
    const bool bFileEnd = m_pState->bCut && parent.GetEnd() == m_pState->pLimit;
    // With fewer than 6 bytes left the length field cannot be read, so this fault gives only the
    // offset.
    if (nLeft < VQChunkCursor::kHeaderSize) {
        if (!m_pState->bFailed && m_pState->pBase)
            m_pState->sFault = bFileEnd
                ? FormatString("the file ends inside a chunk header at offset %zu", nOffset)
                : FormatString("a chunk header at offset %zu runs past its parent", nOffset);
        Fail();
        return;
    }
    const uint32_t dwLength = VQChunkCursor::ReadDword(pChild + 2);
    // With 20 bytes left and a length of 30, the message says 30 are needed and 14 are there.
    const size_t nHeld = nLeft - VQChunkCursor::kHeaderSize;
    Fail(pChild, bFileEnd ? FormatString("needs %u bytes, the file ends after %zu of them", dwLength, nHeld)
                          : FormatString("needs %u bytes, its parent holds only %zu more", dwLength, nHeld));
}
