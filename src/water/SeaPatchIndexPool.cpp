/*
 * Hands out runs of one growing index array, so an offset outlives a growth while a pointer may
 * not.
 */
#include "water/SeaPatchIndexPool.h"

#include "core/Logger.h"

#include <limits>

namespace seapatchindexpool {

constexpr const char* kLogSource = "SEA\\SeaPatchIndexPool";

} // namespace seapatchindexpool

uint32_t SeaPatchIndexPool::Alloc(SeaIndexRequest& request)
{
    // Sums in 64 bits cannot wrap: with 90 used, 20 wanted and a size of 100, need is 110 and the
    // pool grows to 165.
    const uint64_t need = uint64_t(m_nUsed) + request.nCount;
    if (need > m_Indices.GetSize()) {
        const uint64_t grown = need + need / 2;
        if (grown > std::numeric_limits<uint32_t>::max()) {
            Logger::Instance().Log(Logger::Error, seapatchindexpool::kLogSource, __LINE__,
                                   "Patch index pool cannot take %u more indices beyond %u", request.nCount, m_nUsed);
            // Null marks the failure, as 0 is also the first run's offset.
            request.pIndices = nullptr;
            return 0;
        }
        m_Indices.SetSize(uint32_t(grown), true);
    }
    const uint32_t first = m_nUsed;
    request.pIndices = m_Indices.GetData() + first;
    m_nUsed = uint32_t(need);
    return first;
}

void SeaPatchIndexPool::SetSize(uint32_t nEntries)
{
    m_Indices.SetSize(nEntries, true);
    m_nUsed = 0;
}
