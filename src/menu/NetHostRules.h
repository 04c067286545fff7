#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <vector>

namespace Gui {

// The hosting page's rules that need no widgets: the numeric rule boxes,
// the order of the network environments, the ship ids a game sends and
// the server's connection limit.
namespace NetHostRules {

struct Rule {
    uint32_t nMaxChars;
    uint32_t nMin;
    uint32_t nMax;
    int32_t nDefault;
};

// The value a rule box holds once it loses the focus: the default when it
// is empty, else its number clamped (compared unsigned) to the maximum and
// then to the minimum.
int32_t checkedValue(const StringA& sText, const Rule& rule);
// Sunset, snow and storm environments first, in that order.
void orderEnvironments(std::vector<StringA>& names);
// The distinct ship ids of the players' and the bots' choices, each choice
// turned into positions in that list.
std::vector<StringA> distinctShips(std::vector<int32_t>& players, std::vector<int32_t>& bots,
                                   const std::vector<StringA>& ids);
uint32_t connectionLimit(int32_t nMaxPlayers, int32_t nBots);

} // namespace NetHostRules

} // namespace Gui
