/*
 * Reads and builds chunk headers in place. The length lives in the chunk's own bytes, and the
 * cursor derives its position and end from it, so changing the length moves both.
 */
#include "scene/VQChunkCursor.h"

void VQChunkCursor::Attach(uint8_t* pStart)
{
    m_pStart = pStart;
    m_pPosition = pStart + kHeaderSize;
    m_pEnd = m_pPosition + GetLength();
    m_bOverran = false;
}

void VQChunkCursor::BeginChunk(uint8_t* pAddress, uint16_t wTag)
{
    m_pStart = pAddress;
    WriteWord(pAddress, wTag);
    WriteDword(pAddress + 2, 0);
    m_pPosition = m_pEnd = pAddress + kHeaderSize;
    m_bOverran = false;
}

void VQChunkCursor::SetTag(uint16_t wTag)
{
    WriteWord(m_pStart, wTag);
}

void VQChunkCursor::ClearLength()
{
    WriteDword(m_pStart + 2, 0);
    m_pPosition = m_pEnd = m_pStart + kHeaderSize;
}

// Only this chunk's header changes; an enclosing chunk must be lengthened separately once this one
// is complete.
void VQChunkCursor::AddLength(uint32_t n)
{
    const uint32_t dwLength = GetLength() + n;
    WriteDword(m_pStart + 2, dwLength);
    m_pPosition = m_pEnd = m_pStart + kHeaderSize + dwLength;
}

bool VQChunkCursor::FitsBefore(const uint8_t* p, const uint8_t* pEnd)
{
    if (pEnd < p || size_t(pEnd - p) < kHeaderSize)
        return false;
    // The subtraction cannot wrap, since the test above guarantees a whole header.
    return ReadDword(p + 2) <= size_t(pEnd - p) - kHeaderSize;
}

bool VQChunkCursor::NextChild(VQChunkCursor& out)
{
    if (m_pPosition >= m_pEnd)
        return false;
    if (!FitsBefore(m_pPosition, m_pEnd)) {
        m_bOverran = true;
        return false;
    }
    out.Attach(m_pPosition);
    m_pPosition = out.m_pEnd;
    return true;
}
