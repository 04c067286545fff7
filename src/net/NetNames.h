#pragma once
#include "core/StringA.h"

#include <cstddef>

namespace Net {

// Names that come from a peer (environment, island, iceberg and vessel-type
// names) are used only when they look like a file name: letters, digits and
// "_ .-", no "..", no dot at the end, at most this long.
constexpr size_t kMaxWireNameLength = 64;
bool isSafeWireName(const StringA& sName);

// An environment name as it is loaded: lower case, trimmed, ".xml" at the end.
StringA environmentFileName(const StringA& sName);

// The longest player name; longer ones are cut before they are made unique,
// so that a name with its counter still fits every message.
constexpr size_t kMaxPlayerNameLength = 31;
StringA capPlayerName(const StringA& sName);

// The name a player plays under: his profile's network login, else the
// profile's own name, else the fallback (his address); cut to length.
StringA profilePlayerName(const StringA& sFallback);

} // namespace Net
