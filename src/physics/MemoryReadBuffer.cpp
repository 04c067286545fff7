/*
 * Serves sequential reads from a borrowed memory block, which must outlive the reader.
 */
#include "physics/MemoryReadBuffer.h"

#include <cstring>

MemoryReadBuffer::MemoryReadBuffer(const void* data, size_t size)
    : m_pBegin(static_cast<const uint8_t*>(data)), m_pEnd(m_pBegin + (data ? size : 0)), m_pCursor(m_pBegin)
{
}

void MemoryReadBuffer::readBuffer(void* buffer, uint32_t size) const
{
    // No partial data is given: with 3 bytes left, a read of 4 yields four zeros and uses up the
    // rest.
    if (size > Remaining()) {
        std::memset(buffer, 0, size);
        m_pCursor = m_pEnd;
        m_bOverrun = true;
        return;
    }
    std::memcpy(buffer, m_pCursor, size);
    m_pCursor += size;
}





