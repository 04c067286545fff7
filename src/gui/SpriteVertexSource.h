#pragma once
// Geometry of its own that a sprite can carry (vector outlines built by the
// code that made the sprite); the renderer draws it from these buffers
// instead of the sprite's quad.

#include "core/RefPtr.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DVertexBuffer.h"

#include <cstdint>

namespace Gui {

struct SpriteVertexSource {
    static constexpr uint32_t kTriangleList = 4;

    RefPtr<API3DIndexBuffer> indices;
    RefPtr<API3DVertexBuffer> vertices;
    uint32_t primitiveKind = kTriangleList;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;
};

} // namespace Gui
