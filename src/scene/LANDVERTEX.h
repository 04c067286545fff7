/*
 * Holds one land vertex, whose Transfer override passes the fields under the numbers noted beside
 * them.
 */
#pragma once
// A corner of a land face.

#include "scene/VQStruct.h"

#include "core/Vector.h"

#include <cstdint>

class LANDVERTEX : public VQStruct {
public:
    float3 m_vPosition;              // 1
    float3 m_vNormal;                // 2
    float2 m_vTexCoord;              // 3
    uint32_t m_dwData = 0xFFFFFFFF;  // 4

    void Transfer(VQArchive& ar) override;
};
