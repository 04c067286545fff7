#pragma once
#include "core/ModifierKeys.h"

#include <cstdint>

// The colour curve: integer red, green and blue per key. Its users evaluate
// it from the fields that preparation computes.
struct RGBModifier {
    static constexpr int kMaxKeys = modifierkeys::kMaxKeys;

    struct Key {
        float time = 0.0f;
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        float span = 0.0f;
        int32_t redChange = 0;
        int32_t greenChange = 0;
        int32_t blueChange = 0;
        float invSpan = 0.0f;
        int32_t redArea = 0;
        int32_t greenArea = 0;
        int32_t blueArea = 0;
    };

    Key m_keys[kMaxKeys] = {};
    int32_t m_nCount = 0;
    // The first key's colour, stored by preparation.
    int32_t m_nFirstRed = 0;
    int32_t m_nFirstGreen = 0;
    int32_t m_nFirstBlue = 0;

    // Drops repeated times, sorts, and computes spans, changes, inverse spans
    // and areas (each increment truncated toward zero).
    void Prepare();
    int GetCount() const noexcept { return modifierkeys::ClampCount(m_nCount); }
    // The colour at a time: straight lines between keys, the end keys held
    // outside their range; black without keys.
    void Evaluate(float fTime, int32_t& nRed, int32_t& nGreen, int32_t& nBlue) const;
};
