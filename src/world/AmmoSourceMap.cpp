#include "world/AmmoSourceMap.h"

#include <algorithm>
#include <cstdint>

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
    if (!pStock)
        return 0;
    return pStock->bUnlimited ? kUnlimitedCount : pStock->nCount;
}

int32_t AmmoSourceMap::GetTotal() const
{
    int64_t nTotal = 0;
    for (const auto& [type, stock] : m_stocks)
        nTotal += stock.bUnlimited ? kUnlimitedCount : stock.nCount;
    return static_cast<int32_t>(std::min<int64_t>(nTotal, INT32_MAX));
}
