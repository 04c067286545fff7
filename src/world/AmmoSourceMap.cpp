/*
 * Takes rounds out of single stocks and answers counts by type name, a type without an entry
 * reading as zero.
 */
#include "world/AmmoSourceMap.h"

#include <algorithm>
#include <cstdint>

int32_t AmmoStock::Take(int32_t n) noexcept
{
    if (bUnlimited)
        return n;
    // With 5 rounds left a request for 8 gives 5; a negative request or count gives 0.
    const int32_t nTaken = std::clamp(n, 0, std::max(nCount, 0));
    nCount -= nTaken;
    return nTaken;
}

AmmoStock* AmmoSourceMap::Find(const StringA& sType)
{
    const auto it = m_stocks.find(sType.c_str());
    return it != m_stocks.end() ? &it->second : nullptr;
}

const AmmoStock* AmmoSourceMap::Find(const StringA& sType) const
{
    const auto it = m_stocks.find(sType.c_str());
    return it != m_stocks.end() ? &it->second : nullptr;
}

int32_t AmmoSourceMap::GetCount(const StringA& sType) const
{
    const AmmoStock* pStock = Find(sType);
    return pStock ? pStock->GetCount() : 0;
}

int32_t AmmoSourceMap::GetTotal() const
{
    // Summed in 64 bits so the total cannot wrap before the cap.
    int64_t nTotal = 0;
    for (const auto& [type, stock] : m_stocks)
        nTotal += stock.GetCount();
    return static_cast<int32_t>(std::min<int64_t>(nTotal, INT32_MAX));
}
