#pragma once
#include "water/Water1.h"

namespace watertest {

// Four nesting rings of the first water surface: the finest ending at 32 of
// its cells, each coarser one starting at 16 of its own.
inline void AddNestingRings(CWater1& sea)
{
    for (int32_t start : {0, 16, 16, 16}) {
        CWater1::LOD lod;
        lod.iStartRow = start;
        lod.iEndRow = 32;
        lod.iSmoothRow = 28;
        sea.m_vecLods.Add(lod);
    }
}

} // namespace watertest
