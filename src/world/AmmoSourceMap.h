#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <map>
#include <string>

// One ammunition stock of an armed object.
struct AmmoStock {
    // What an unlimited stock counts as.
    static constexpr int32_t kUnlimitedCount = 99999;

    int32_t nCount = 0;
    bool bUnlimited = false;

    int32_t GetCount() const noexcept { return bUnlimited ? kUnlimitedCount : nCount; }
    // Up to n rounds out of the stock; an unlimited stock gives n and keeps its count.
    int32_t Take(int32_t n) noexcept;
    // A limited stock of n rounds.
    void Set(int32_t n) noexcept
    {
        nCount = n;
        bUnlimited = false;
    }
};

// An armed object's ammunition stocks by type name. Built with the entry
// "default" of 666 rounds, which every object carries.
class AmmoSourceMap {
public:
    static constexpr const char* kDefaultType = "default";
    static constexpr int32_t kDefaultCount = 666;
    static constexpr int32_t kUnlimitedCount = AmmoStock::kUnlimitedCount;

    using Map = std::map<std::string, AmmoStock>;

    AmmoSourceMap() { m_stocks[kDefaultType] = AmmoStock{kDefaultCount, false}; }

    void Set(const StringA& sType, const AmmoStock& stock) { m_stocks[sType.c_str()] = stock; }
    // The type's entry becomes a limited stock of n rounds.
    void SetCount(const StringA& sType, int32_t n) { m_stocks[sType.c_str()].Set(n); }
    // Null when the type has no entry.
    AmmoStock* Find(const StringA& sType);
    const AmmoStock* Find(const StringA& sType) const;
    // The rounds of a type: 99999 when unlimited, 0 without an entry.
    int32_t GetCount(const StringA& sType) const;
    // Over every entry, unlimited ones counting 99999.
    int32_t GetTotal() const;
    const Map& GetStocks() const noexcept { return m_stocks; }

private:
    Map m_stocks;
};
