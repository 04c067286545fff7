#pragma once
// One record of the land object's own file: four words, four word arrays,
// bounds, an 8-byte value, square grids of floats, 36-byte records and a
// value list. Its owner writes the file whole and reads from a bounded range.

#include "core/AABB.h"
#include "core/Array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LANDFILERECORD {
public:
    struct Record36 {
        uint8_t bytes[36];
    };

    uint32_t m_aValues[4] = {0, 0, 0, 0};
    uint32_t m_dwRuntime = 0;                 // not stored
    ARRAY<uint32_t> m_aArrays[4];
    AABB m_Bounds = AABB::Empty();
    uint32_t m_aPair[2] = {0, 0};
    ARRAY<ARRAY<float>> m_aGrids;
    ARRAY<Record36> m_aRecords;
    ARRAY<uint32_t> m_aList;

    LANDFILERECORD() = default;

    // Appends the record's bytes; false (nothing appended) when a grid does
    // not hold side x side floats of the land setting.
    bool Write(std::vector<uint8_t>& out) const;
    // Reads one record from the front of the range, replacing every array;
    // false (the record empty) for lengths past the range or no multiple of
    // their element. nUsed is the bytes taken.
    bool Read(const uint8_t* pData, size_t nSize, size_t& nUsed);

    // The side of the land's square grids, a process-wide land setting that
    // the environment sets (0 until then).
    static void SetGridSide(uint32_t nSide);
    static uint32_t GetGridSide();
};
