#pragma once
// A handle into an effect: the back end's value and its kind.
#include <cstdint>

struct API3DHANDLE {
    enum Kind : uint32_t { DX9 = 0, DX10_VARIABLE = 1, DX10_TECHNIQUE = 2, DX10_PASS = 3, NONE = 4 };
    uintptr_t value = 0;
    uint32_t kind = NONE;

    static constexpr API3DHANDLE None() { return {0, NONE}; }
    bool IsValid() const { return kind != NONE; }
};
