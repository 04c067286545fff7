/*
 * Narrows a half-open span from both ends, then copies and lower-cases it; a key of blanks alone
 * ends as an empty string.
 */
#include "render/CacheKey.h"

StringA NormaliseCacheKey(const StringA& sKey)
{
    uint32_t first = 0, end = sKey.GetLength();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (first < end && blank(sKey[first]))
        ++first;
    while (end > first && blank(sKey[end - 1]))
        --end;
    StringA key(sKey.c_str() + first, end - first);
    key.MakeLower();
    return key;
}
