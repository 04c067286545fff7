#pragma once
#include "core/List.h"
#include "core/StringA.h"

// The sample files a random sound chooses from: the first walk follows the
// file order, every later walk a new random order.
class SoundPathList {
public:
    // The next path; empty (and nothing moves) for an empty list.
    StringA Next();
    // Loads the sample of every non-empty path.
    void PreloadAll() const;

    LIST<StringA> m_paths;
    int m_nIndex = -1;

private:
    void Shuffle();
};
