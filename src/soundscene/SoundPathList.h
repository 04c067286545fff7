#pragma once
#include "core/List.h"
#include "core/StringA.h"

#include <cstdint>
#include <vector>

// The sample files a random sound chooses from: the first walk follows the
// file order, every later walk a new random order.
class SoundPathList {
public:
    // The next path, valid until the list changes; empty (and nothing moves)
    // for an empty list.
    const StringA& Next();
    // Loads the sample of every non-empty path.
    void PreloadAll() const;

    LIST<StringA> m_paths;
    int m_nIndex = -1;

private:
    void Shuffle();

    // The walk's order as indices into the paths: shuffling moves no strings,
    // so it allocates nothing once the order has its size.
    std::vector<uint32_t> m_order;
};
