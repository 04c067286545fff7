#pragma once
#include <cstdint>

// The launcher's water quality (0 low .. 2 high) that wakes are fitted to:
// the graphics API's start-up settings when they exist, else the value last
// set here (medium until then).
class WaterQuality {
public:
    static uint32_t Get() noexcept;
    static void Set(uint32_t dwQuality) noexcept;
};
