#pragma once
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rigid {

// A convex hull made by cooking: its corner points and the hull's triangles
// (outward winding). Cooked bytes are our own format with a tag and version.
class ConvexMesh {
public:
    static constexpr uint32_t kTag = 0x5856434Bu; // "KCVX"
    static constexpr uint32_t kVersion = 1;

    // Computes the hull of the points into the stream; false for fewer than
    // four finite points or points that span no volume.
    static bool cook(const Vec3* points, uint32_t count, Stream& out);
    // Reads cooked bytes; null when they are not a whole, valid hull of this version.
    static std::shared_ptr<ConvexMesh> create(const uint8_t* data, size_t size);

    const std::vector<Vec3>& getPoints() const { return m_points; }
    const std::vector<uint32_t>& getTriangles() const { return m_triangles; }

private:
    std::vector<Vec3> m_points;
    std::vector<uint32_t> m_triangles;
};

} // namespace rigid
