#pragma once
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class btTriangleIndexVertexArray;

namespace rigid {

// A triangle mesh made by cooking: vertices and three indices per triangle,
// checked at cooking. Cooked bytes are our own format with a tag and version.
class TriangleMesh {
public:
    static constexpr uint32_t kTag = 0x4952544Bu; // "KTRI"
    static constexpr uint32_t kVersion = 1;

    // False when the triangle count runs past the indices, an index is at or
    // past the vertex count, a vertex is not finite or there is no triangle.
    static bool cook(const Vec3* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                     uint32_t triangleCount, Stream& out);
    static std::shared_ptr<TriangleMesh> create(const uint8_t* data, size_t size);
    ~TriangleMesh();

    const std::vector<Vec3>& getVertices() const { return m_vertices; }
    const std::vector<uint32_t>& getTriangles() const { return m_triangles; }
    // The library's view of the arrays (lives with the mesh).
    btTriangleIndexVertexArray& bulletArray() const;

private:
    std::vector<Vec3> m_vertices;
    std::vector<uint32_t> m_triangles;
    mutable std::unique_ptr<btTriangleIndexVertexArray> m_pArray;
};

} // namespace rigid
