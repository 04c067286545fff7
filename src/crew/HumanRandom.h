#pragma once
// Picks from the lists of human types and crews: every random choice of a
// person is drawn from the shared generator, so a seed repeats a crew.
#include "core/List.h"
#include "platform/os/Random.h"

#include <cstdint>

template <class T>
const T& ListItemAt(const LIST<T>& list, uint32_t dwIndex)
{
    auto it = list.begin();
    while (dwIndex--)
        ++it;
    return *it;
}

// An index below a non-zero count.
inline uint32_t RandomIndex(uint32_t dwCount)
{
    return uint32_t(os::Random::Next()) % dwCount;
}

// A random item of a non-empty list.
template <class T>
const T& PickRandom(const LIST<T>& list)
{
    return ListItemAt(list, RandomIndex(list.GetSize()));
}
