/*
 * Serves the physics library's memory requests from the C heap and keeps statistics on them. Each
 * block is preceded by a header, and callers get the address just past it; realloc and free step
 * back to that header and check its marker before touching the block. The counters change under
 * m_lock, and the destructor prints them.
 */
#include "physics/UserAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct AllocHeader {
    uint32_t dwMarker;
    uint32_t dwSize;
};
static_assert(sizeof(AllocHeader) == 8);

// Inverse of the pHeader + 1 that malloc and realloc return: steps back 8 bytes.
AllocHeader* HeaderOf(void* pMemory) { return static_cast<AllocHeader*>(pMemory) - 1; }

} // namespace

UserAllocator::~UserAllocator()
{
    if (m_nCurrentBytes != 0)
        std::printf("Memory leak detected: %d bytes non released\n", m_nCurrentBytes);
    if (m_nLiveBlocks != 0)
        std::printf("Remaining allocs: %d\n", m_nLiveBlocks);
    std::printf("Nb alloc: %d\n", m_nAllocCount);
    std::printf("Nb realloc: %d\n", m_nReallocCount);
    std::printf("High water mark: %d Kb\n", m_nHighWaterMark / 1024);
    std::fflush(stdout);
}

// Callers hold m_lock. A negative delta, from a shrinking realloc, lowers the current bytes but
// never the high water mark.
void UserAllocator::Raise(int32_t nDelta)
{
    m_nCurrentBytes += nDelta;
    if (m_nCurrentBytes > m_nHighWaterMark)
        m_nHighWaterMark = m_nCurrentBytes;
}

void* UserAllocator::mallocDEBUG(size_t size, const char*, int, const char*, int type) { return malloc(size, type); }

void* UserAllocator::mallocDEBUG(size_t, const char*, int)
{
    std::printf("Obsolete code called!\n");
    return nullptr;
}

void* UserAllocator::malloc(size_t)
{
    std::printf("Obsolete code called!\n");
    return nullptr;
}

void* UserAllocator::malloc(size_t size, int)
{
    if (size == 0) {
        std::printf("Warning: trying to allocate 0 bytes\n");
        return nullptr;
    }
    // Keeps the size within int32_t even with the 8 header bytes: 0x7FFFFFF0 + 8 = 0x7FFFFFF8.
    if (size > 0x7FFFFFF0u)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    auto* pHeader = static_cast<AllocHeader*>(std::malloc(size + sizeof(AllocHeader)));
    if (!pHeader)
        return nullptr;
    ++m_nAllocCount;
    ++m_nLiveBlocks;
    pHeader->dwMarker = kMarker;
    pHeader->dwSize = uint32_t(size);
    // Only the requested bytes are counted, not the header, so free must subtract the same dwSize.
    Raise(int32_t(size));
    return pHeader + 1;
}

void* UserAllocator::realloc(void* memory, size_t size)
{
    if (!memory) {
        std::printf("Warning: trying to realloc null pointer\n");
        return nullptr;
    }
    // Only a warning: the block shrinks to its bare header and stays live, whereas malloc refuses
    // 0 bytes.
    if (size == 0)
        std::printf("Warning: trying to realloc 0 bytes\n");
    if (size > 0x7FFFFFF0u)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    AllocHeader* pHeader = HeaderOf(memory);
    if (pHeader->dwMarker != kMarker) {
        // Not ours: never resized or freed here.
        std::printf("Error: realloc unknown memory!!\n");
        return nullptr;
    }
    const uint32_t dwOld = pHeader->dwSize;
    auto* pNew = static_cast<AllocHeader*>(std::realloc(pHeader, size + sizeof(AllocHeader)));
    // On failure the old block stays valid and still counted, so nothing is updated before this
    // test.
    if (!pNew)
        return nullptr;
    // Only the difference is booked: going from 100 to 40 bytes adds -60. The live block count
    // does not change.
    Raise(int32_t(size) - int32_t(dwOld));
    ++m_nReallocCount;
    pNew->dwSize = uint32_t(size);
    pNew->dwMarker = kMarker;
    return pNew + 1;
}

void UserAllocator::free(void* memory)
{
    if (!memory) {
        std::printf("Warning: trying to free null pointer\n");
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    AllocHeader* pHeader = HeaderOf(memory);
    if (pHeader->dwMarker != kMarker) {
        std::printf("Error: free unknown memory!!\n");
        return;
    }
    m_nCurrentBytes -= int32_t(pHeader->dwSize);
    if (m_nCurrentBytes < 0)
        std::printf("Oops (%d)\n", int32_t(pHeader->dwSize));
    --m_nLiveBlocks;
    pHeader->dwMarker = 0;
    pHeader->dwSize = 0;
    std::free(pHeader);
}
