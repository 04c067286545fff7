#pragma once
#include <cstdint>

namespace os {

// The process-wide stand-in for the C run-time's rand(): one seedable
// generator shared by every thread, giving 0..kMax from the classic linear
// congruence, so formulas written for that range keep their meaning.
class Random {
public:
    static constexpr int kMax = 0x7FFF;

    // Restarts the sequence; a fresh process behaves as if seeded with 1.
    static void Seed(uint32_t seed) noexcept;
    // The next value in 0..kMax.
    static int Next() noexcept;
};

} // namespace os
