#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

// The coarse triangle mesh of a shape that the buoyancy solver integrates:
// points in the shape's frame, triangles of three indices, and the world
// vertices refreshed before every solve. The data is owned (built for this
// mesh) or borrowed from a cooked mesh that outlives it.
class WaterMesh {
public:
    WaterMesh() = default;
    // Owned copies of the points and triangles.
    WaterMesh(std::vector<float3> points, std::vector<uint32_t> triangles);
    // Borrowed data.
    WaterMesh(const float3* pPoints, uint32_t nVertices, const uint32_t* pTriangles, uint32_t nTriangles);
    WaterMesh(const WaterMesh&) = delete;
    WaterMesh& operator=(const WaterMesh&) = delete;

    const float3& Point(uint32_t i) const { return m_pPoints[i]; }
    const uint32_t* Triangle(uint32_t t) const { return m_pTriangles + size_t(t) * 3; }
    // The signed volume enclosed: the sum of a . (b x c) / 6.
    float SignedVolume() const;
    // Every point through the pose, into m_vecWorldVertices.
    void TransformToWorld(const float3x3& rotation, const float3& translation);

    ARRAY<float3> m_vecWorldVertices;
    ARRAY<uint32_t> m_vecSpare;
    const float3* m_pPoints = nullptr;
    const float3* m_pNormals = nullptr;
    const uint32_t* m_pTriangles = nullptr;
    uint32_t m_nTriangles = 0;
    uint32_t m_nVertices = 0;
    uint32_t m_nNormalStride = 0;
    uint32_t m_nTriangleStride = 12;
    uint32_t m_nPointStride = 12;
    bool m_bOwnsData = false;

private:
    std::vector<float3> m_ownedPoints;
    std::vector<uint32_t> m_ownedTriangles;
};
