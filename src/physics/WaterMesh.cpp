/*
 * Holds a triangle mesh, measures its volume and moves its points into world space. Both
 * constructors end with the same raw pointers and counts, so the other methods need not know
 * whether the data is owned or borrowed.
 */
#include "physics/WaterMesh.h"

#include "core/Matrix.h"

WaterMesh::WaterMesh(std::vector<float3> points, std::vector<uint32_t> triangles)
    : m_bOwnsData(true), m_ownedPoints(std::move(points)), m_ownedTriangles(std::move(triangles))
{
    // Only whole triangles whose corners exist are kept.
    const uint32_t nVertices = uint32_t(m_ownedPoints.size());
    std::vector<uint32_t> valid;
    valid.reserve(m_ownedTriangles.size());
    // Leftover indices are ignored: 7 indices give two triangles.
    for (size_t t = 0; t + 2 < m_ownedTriangles.size(); t += 3) {
        const uint32_t* p = &m_ownedTriangles[t];
        if (p[0] < nVertices && p[1] < nVertices && p[2] < nVertices)
            valid.insert(valid.end(), p, p + 3);
    }
    m_ownedTriangles.swap(valid);
    // Taken only after the swap, since the filtered list lives in another buffer.
    m_pPoints = m_ownedPoints.data();
    m_pTriangles = m_ownedTriangles.data();
    m_nVertices = nVertices;
    m_nTriangles = uint32_t(m_ownedTriangles.size() / 3);
    m_vecWorldVertices.SetSize(m_nVertices);
}

// No index is checked here; the caller vouches for the data and its lifetime.
WaterMesh::WaterMesh(const float3* pPoints, uint32_t nVertices, const uint32_t* pTriangles, uint32_t nTriangles)
    : m_pPoints(pPoints), m_pTriangles(pTriangles), m_nTriangles(nTriangles), m_nVertices(nVertices)
{
    m_vecWorldVertices.SetSize(m_nVertices);
}

float WaterMesh::SignedVolume() const
{
    // Each triangle adds six times the signed volume of its tetrahedron with the origin. For a
    // closed mesh the parts outside cancel, and reversing the winding flips the sign.
    double sum = 0.0;
    for (uint32_t t = 0; t < m_nTriangles; ++t) {
        const uint32_t* p = Triangle(t);
        sum += double(Dot(Point(p[0]), Cross(Point(p[1]), Point(p[2]))));
    }
    return float(sum / 6.0);
}

void WaterMesh::TransformToWorld(const float3x3& rotation, const float3& translation)
{
    if (m_vecWorldVertices.GetSize() != m_nVertices)
        m_vecWorldVertices.SetSize(m_nVertices);
    for (uint32_t i = 0; i < m_nVertices; ++i)
        m_vecWorldVertices[i] = Transform(m_pPoints[i], rotation) + translation;
}
