#pragma once
#include <cstdint>

// The square vertex grid of the sea: N cells per side, N + 1 vertices per
// row, vertex (x, y) at index y * (N + 1) + x, 16-bit indices.

// Cells per side of the current sea grid, set by the sea surface when it
// initialises. 0 until then.
uint32_t GetSeaGridSize() noexcept;
// Refuses (logged, old size kept) a size whose vertices 16-bit indices
// cannot all reach: (N + 1)^2 above 65,536.
bool SetSeaGridSize(uint32_t dwCells);

// A cell rectangle packed in one word, lowest byte first: first column, first
// row, end column, end row (ends exclusive).
constexpr uint32_t PackGridRect(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1)
{
    return uint32_t(x0) | (uint32_t(y0) << 8) | (uint32_t(x1) << 16) | (uint32_t(y1) << 24);
}

// Six indices per cell of the current grid, rows top to bottom and columns
// left to right: (d + 1, d, d + s) and (d + s, d + s + 1, d + 1) for the cell
// whose top-left vertex is d, s = N + 1. Returns the position after the last
// index written; an empty rectangle writes nothing.
uint16_t* AppendGridRectIndices(uint16_t* pOut, uint32_t dwRect);
uint16_t* AppendGridRowIndices(uint16_t* pOut, uint8_t row, uint8_t x0, uint8_t x1);
