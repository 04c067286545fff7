#pragma once
#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>

// Lines and points the physics may collect for drawing while debug drawing
// is on (nothing turns it on yet).
class PhysDebugBuffer {
public:
    struct Line {
        float3 vFrom;
        float3 vTo;
        uint32_t dwColor = 0;
    };
    struct Point {
        float3 vPos;
        float fSize = 0.0f;
        uint32_t dwColor = 0;
    };

    PhysDebugBuffer();

    ARRAY<Line> m_Lines;
    ARRAY<Point> m_Points;
    uint32_t m_dwFlags = 0;
};
