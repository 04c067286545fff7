/*
 * Turns point clouds and triangle lists into cooked bytes and back into shared mesh objects. Both
 * cook functions check their input, then write through one shared writer. Both create functions
 * read through one shared reader, which takes nothing on faith from the bytes, and then apply a
 * minimum size of their own. Writer and reader must agree on the layout to the byte. A loaded
 * triangle mesh also builds, on first use, the array view that Bullet reads.
 */
#include "platform/rigid/BulletConvert.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/TriangleMesh.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

namespace rigid {

namespace {

bool FiniteRigidVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads our cooked layout: tag, version, point count, points, index count, indices.
bool RigidReadCooked(const uint8_t* data, size_t size, uint32_t tag, uint32_t version, std::vector<Vec3>& points,
                std::vector<uint32_t>& indices)
{
    auto word = [&](size_t at, uint32_t& out) {
        if (at + 4 > size)
            return false;
        // Copying the word out works at any address, where a cast pointer would need four-byte
        // alignment.
        std::memcpy(&out, data + at, 4);
        return true;
    };
    uint32_t t = 0, v = 0, nPoints = 0, nIndices = 0;
    if (!data || !word(0, t) || !word(4, v) || t != tag || v != version || !word(8, nPoints))
        return false;
    const size_t pointBytes = size_t(nPoints) * sizeof(Vec3);
    // The count is held against the size by division first, so a huge count cannot pass through a
    // wrapped product. The 12 covers tag, version and point count.
    if (nPoints > size / sizeof(Vec3) || 12 + pointBytes + 4 > size || !word(12 + pointBytes, nIndices))
        return false;
    const size_t indexBytes = size_t(nIndices) * 4;
    // The size must match exactly, so trailing bytes fail too. With 12-byte points, a tetrahedron
    // has 16 + 48 + 48 = 112 bytes.
    if (nIndices > size / 4 || 16 + pointBytes + indexBytes != size || nIndices % 3 != 0)
        return false;
    points.resize(nPoints);
    indices.resize(nIndices);
    std::memcpy(points.data(), data + 12, pointBytes);
    std::memcpy(indices.data(), data + 16 + pointBytes, indexBytes);
    // A failure from here on leaves both lists filled, so callers must drop them when the result
    // is false.
    for (uint32_t i : indices)
        if (i >= nPoints)
            return false;
    for (const Vec3& p : points)
        if (!FiniteRigidVec(p))
            return false;
    return true;
}

void RigidWriteCooked(Stream& out, uint32_t tag, uint32_t version, const std::vector<Vec3>& points,
                 const std::vector<uint32_t>& indices)
{
    out.storeDword(tag).storeDword(version).storeDword(uint32_t(points.size()));
    out.storeBuffer(points.data(), uint32_t(points.size() * sizeof(Vec3)));
    out.storeDword(uint32_t(indices.size()));
    out.storeBuffer(indices.data(), uint32_t(indices.size() * 4));
}

} // namespace

bool ConvexMesh::cook(const Vec3* points, uint32_t count, Stream& out)
{
    if (!points || count < 4)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!FiniteRigidVec(points[i]))
            return false;
    btConvexHullComputer hull;
    // The two zeros switch shrinking off, so the hull is not pulled inward.
    if (hull.compute(&points[0].x, sizeof(Vec3), int(count), 0, 0) < 0 || hull.vertices.size() < 4)
        return false;
    std::vector<Vec3> corners(size_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
        corners[size_t(i)] = FromBt(hull.vertices[i]);
    // Each face is a fan of triangles.
    std::vector<uint32_t> triangles;
    // Sums six times the signed volume, one tetrahedron to the origin per triangle. A cube of edge
    // 0.001 gives 6e-9 and passes the check below; edge 0.0005 gives 7.5e-10 and fails.
    double volume = 0.0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        // A face with corners 0, 1, 2, 3 gives (0,1,2), then (0,2,3).
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace()) {
            const int c = edge->getSourceVertex();
            triangles.insert(triangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
            const btVector3& pa = hull.vertices[a];
            volume += double(pa.dot(hull.vertices[b].cross(hull.vertices[c])));
            b = c;
        }
    }
    // Twelve indices are four triangles, the fewest that can close a solid.
    if (triangles.size() < 12 || std::fabs(volume) < 1e-9)
        return false;
    RigidWriteCooked(out, kTag, kVersion, corners, triangles);
    return true;
}

std::shared_ptr<ConvexMesh> ConvexMesh::create(const uint8_t* data, size_t size)
{
    auto pMesh = std::make_shared<ConvexMesh>();
    if (!RigidReadCooked(data, size, kTag, kVersion, pMesh->m_points, pMesh->m_triangles) || pMesh->m_points.size() < 4)
        return nullptr;
    return pMesh;
}

bool TriangleMesh::cook(const Vec3* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                        uint32_t triangleCount, Stream& out)
{
    // The 64-bit product matters: 1431655766 triangles times 3 would wrap to 2 in 32 bits. Indices
    // beyond the last counted triangle are neither checked nor stored.
    if (!vertices || !indices || triangleCount == 0 || uint64_t(triangleCount) * 3 > indexCount)
        return false;
    for (uint32_t i = 0; i < vertexCount; ++i)
        if (!FiniteRigidVec(vertices[i]))
            return false;
    for (uint64_t i = 0; i < uint64_t(triangleCount) * 3; ++i)
        if (indices[i] >= vertexCount)
            return false;
    const std::vector<Vec3> v(vertices, vertices + vertexCount);
    const std::vector<uint32_t> t(indices, indices + size_t(triangleCount) * 3);
    RigidWriteCooked(out, kTag, kVersion, v, t);
    return true;
}

std::shared_ptr<TriangleMesh> TriangleMesh::create(const uint8_t* data, size_t size)
{
    auto pMesh = std::make_shared<TriangleMesh>();
    if (!RigidReadCooked(data, size, kTag, kVersion, pMesh->m_vertices, pMesh->m_triangles) || pMesh->m_triangles.empty())
        return nullptr;
    return pMesh;
}

TriangleMesh::~TriangleMesh() = default;

// The array points into m_vertices and m_triangles without copying, so neither may be resized
// afterwards and the mesh must outlive its users. Element 0 exists because create refuses a mesh
// without triangles.
btTriangleIndexVertexArray& TriangleMesh::bulletArray() const
{
    if (!m_pArray) {
        m_pArray = std::make_unique<btTriangleIndexVertexArray>(
            int(m_triangles.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(m_triangles.data())),
            int(3 * sizeof(uint32_t)), int(m_vertices.size()), const_cast<float*>(&m_vertices[0].x),
            int(sizeof(Vec3)));
    }
    return *m_pArray;
}

} // namespace rigid
