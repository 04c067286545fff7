/*
 * Works out hosting values from plain data, without touching widgets or keeping state; two of the
 * functions change the caller's lists in place.
 */
#include "menu/NetHostRules.h"

#include <algorithm>
#include <cstdlib>

namespace Gui::NetHostRules {

int32_t checkedValue(const StringA& sText, const Rule& rule)
{
    if (sText.IsEmpty())
        return rule.nDefault;
    // The cast makes a negative entry huge, so "-5" ends at the maximum, not the minimum.
    uint32_t nValue = uint32_t(std::atol(sText.c_str()));
    nValue = std::min(nValue, rule.nMax);
    nValue = std::max(nValue, rule.nMin);
    return int32_t(nValue);
}

void orderEnvironments(std::vector<StringA>& names)
{
    const char* kFirst[] = {"sun", "sno", "sto"};
    const size_t nSlots = std::min<size_t>(3, names.size());
    for (size_t i = 0; i < nSlots; ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (names[j].Find(StringA(kFirst[i])) >= 0) {
                std::swap(names[i], names[j]);
                break;
            }
}

std::vector<StringA> distinctShips(std::vector<int32_t>& players, std::vector<int32_t>& bots,
                                   const std::vector<StringA>& ids)
{
    std::vector<StringA> distinct;
    // Returns the id's place in distinct, adding it if new. With ids a, b, c, players 2, 0, 2
    // become 0, 1, 0 and the list is c, a. Out-of-range choices share one entry with an empty id.
    auto position = [&](int32_t nIndex) {
        const StringA sId = nIndex >= 0 && size_t(nIndex) < ids.size() ? ids[size_t(nIndex)] : StringA();
        const auto it = std::find(distinct.begin(), distinct.end(), sId);
        if (it != distinct.end())
            return int32_t(it - distinct.begin());
        distinct.push_back(sId);
        return int32_t(distinct.size() - 1);
    };
    for (int32_t& nShip : players)
        nShip = position(nShip);
    for (int32_t& nShip : bots)
        nShip = position(nShip);
    return distinct;
}

uint32_t connectionLimit(int32_t nMaxPlayers, int32_t nBots)
{
    // 16 players with 4 bots leave 12; the test keeps more bots than players from wrapping to a
    // huge unsigned number.
    return nMaxPlayers > nBots ? uint32_t(nMaxPlayers - nBots) : 0u;
}

} // namespace Gui::NetHostRules
