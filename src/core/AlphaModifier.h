#pragma once
#include "core/ModifierKeys.h"

#include <cstdint>

// The opacity curve: the scalar curve's layout with integer values. Its users
// evaluate it from the fields that preparation computes.
struct AlphaModifier {
    static constexpr int kMaxKeys = modifierkeys::kMaxKeys;

    struct Key {
        float time = 0.0f;
        int32_t value = 0;
        float span = 0.0f;
        int32_t change = 0;
        float slope = 0.0f;
        int32_t area = 0;
    };

    Key m_keys[kMaxKeys] = {};
    int32_t m_nCount = 0;

    // Drops repeated times, sorts, and computes spans, changes, slopes and
    // areas (areas truncated toward zero, saturating at the int range).
    void Prepare();
    int GetCount() const noexcept { return modifierkeys::ClampCount(m_nCount); }
    // The value at a time, as the scalar curve evaluates; 0 without keys.
    int32_t Evaluate(float fTime) const;
};
