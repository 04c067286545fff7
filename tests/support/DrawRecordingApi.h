#pragma once
#include "render/dx9/CAPID3Ddx9c.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// The Direct3D 9 back end remembering the primitive count of every indexed
// draw it is given, in order.
class DrawRecordingApi : public CAPID3Ddx9c {
public:
    using CAPID3Ddx9c::CAPID3Ddx9c;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override
    {
        primitives.push_back(primitiveCount);
        CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    }
    std::vector<uint32_t> primitives;
};

} // namespace testsupport
