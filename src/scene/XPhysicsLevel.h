#pragma once
// The triangle soup a mesh hands to the physics subsystem.

#include "scene/VQStruct.h"

#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>

class XPhysicsLevel : public VQStruct {
public:
    ARRAY<float3> m_aVertices;     // 1
    ARRAY<uint32_t> m_aIndices;    // 2

    void Transfer(VQArchive& ar) override;
};
