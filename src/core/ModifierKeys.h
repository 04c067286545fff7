#pragma once
// Preparation steps shared by the key-curve kinds: every key type has a
// float member `time`.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace modifierkeys {

constexpr int kMaxKeys = 64;

// A count from outside (a record read whole) is kept within the key array.
constexpr int ClampCount(int nCount) {
    return std::clamp(nCount, 0, kMaxKeys);
}

// Removes, in the current order, every key whose time equals that of the last
// key kept; keys with a NaN time are removed too, since they have no place on
// the time axis and would break the sort. Returns the number kept.
template <class Key>
int DropRepeatedTimes(Key* pKeys, int nCount) {
    int nKept = 0;
    for (int i = 0; i < ClampCount(nCount); ++i) {
        if (std::isnan(pKeys[i].time))
            continue;
        if (nKept > 0 && pKeys[nKept - 1].time == pKeys[i].time)
            continue;
        pKeys[nKept++] = pKeys[i];
    }
    return nKept;
}

template <class Key>
void SortByTime(Key* pKeys, int nCount) {
    std::sort(pKeys, pKeys + nCount, [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The index of the first key whose time is greater than fTime (nCount when
// none is); the keys are sorted.
template <class Key>
int FindKeyAfter(const Key* pKeys, int nCount, float fTime) {
    const Key* pFound = std::upper_bound(pKeys, pKeys + ClampCount(nCount), fTime,
                                         [](float t, const Key& k) { return t < k.time; });
    return static_cast<int>(pFound - pKeys);
}

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
inline int32_t TruncToInt(float f) {
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// Integer difference and sum that wrap rather than overflow.
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace modifierkeys
