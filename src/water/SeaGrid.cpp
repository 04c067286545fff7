/*
 * Holds the cell count per side and turns packed cell rectangles into 16-bit triangle indices. The
 * row stride is read from the current size while indices are written, so the size has to be set
 * first, and indices written before a change still describe the old grid.
 */
#include "water/SeaGrid.h"

#include "core/Logger.h"

#include <atomic>

namespace seagrid {

constexpr const char* kSeaGridLogSource = "SEA\\SeaGrid";
// (N + 1)^2 vertices must stay within 65,536.
constexpr uint64_t kMaxGridSide = 256;

// Read by the surface's worker while the main thread may set it.
std::atomic<uint32_t> g_dwSeaGridSize{0};

} // namespace seagrid

uint32_t GetSeaGridSize() noexcept
{
    return seagrid::g_dwSeaGridSize.load(std::memory_order_relaxed);
}

bool SetSeaGridSize(uint32_t dwCells)
{
    // Widened before adding, so that the largest 32-bit count cannot wrap to 0 and pass. 255 cells
    // are accepted, 256 refused.
    const uint64_t side = uint64_t(dwCells) + 1;
    if (side > seagrid::kMaxGridSide) {
        Logger::Instance().Log(Logger::Error, seagrid::kSeaGridLogSource, __LINE__,
                               "Sea grid of %u cells per side refused: its vertices exceed 16-bit indices; keeping %u",
                               dwCells, GetSeaGridSize());
        return false;
    }
    seagrid::g_dwSeaGridSize.store(dwCells, std::memory_order_relaxed);
    return true;
}

uint16_t* AppendGridRowIndices(uint16_t* pOut, uint8_t row, uint8_t x0, uint8_t x1)
{
    const uint16_t s = static_cast<uint16_t>(GetSeaGridSize() + 1);
    for (uint32_t x = x0; x < x1; ++x) {
        // With 4 cells per side s is 5, so row 2, column 3 has d = 13 and writes 14, 13, 18, 18,
        // 19, 14.
        const uint16_t d = static_cast<uint16_t>(row * s + x);
        *pOut++ = static_cast<uint16_t>(d + 1);
        *pOut++ = d;
        *pOut++ = static_cast<uint16_t>(d + s);
        *pOut++ = static_cast<uint16_t>(d + s);
        *pOut++ = static_cast<uint16_t>(d + s + 1);
        *pOut++ = static_cast<uint16_t>(d + 1);
    }
    return pOut;
}

uint16_t* AppendGridRectIndices(uint16_t* pOut, uint32_t dwRect)
{
    const uint8_t x0 = static_cast<uint8_t>(dwRect);
    const uint8_t y0 = static_cast<uint8_t>(dwRect >> 8);
    const uint8_t x1 = static_cast<uint8_t>(dwRect >> 16);
    const uint8_t y1 = static_cast<uint8_t>(dwRect >> 24);
    if (x1 <= x0)
        return pOut;
    for (uint32_t y = y0; y < y1; ++y)
        pOut = AppendGridRowIndices(pOut, static_cast<uint8_t>(y), x0, x1);
    return pOut;
}
