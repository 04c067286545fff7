/*
 * Supplies a convex hull's water mesh and volume. The mesh comes either from given arrays, which
 * it owns, or straight from the cooked hull's arrays.
 */
#include "physics/ConvexShape.h"

#include "physics/WaterMesh.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/Shape.h"

void CConvexShape::SetWaterMeshData(std::vector<float3> points, std::vector<uint32_t> indices)
{
    AdoptWaterMesh(std::make_unique<WaterMesh>(std::move(points), std::move(indices)));
}

void CConvexShape::ComputeVolume()
{
    // The cooked hull's volume goes first; the water mesh only serves when there is no hull.
    if (m_pShape && m_pShape->getConvexMesh())
        m_fVolume = m_pShape->computeVolume();
    else if (m_pWaterMesh)
        m_fVolume = m_pWaterMesh->SignedVolume();
}

void CConvexShape::CreateWaterMesh()
{
    const rigid::ConvexMesh* pMesh = m_pShape ? m_pShape->getConvexMesh() : nullptr;
    if (m_pWaterMesh || !pMesh) {
        ComputeVolume();
        return;
    }
    // The cast below reads the hull's points as float3, so the sizes must match.
    static_assert(sizeof(float3) == sizeof(rigid::Vec3));
    AdoptWaterMesh(std::make_unique<WaterMesh>(reinterpret_cast<const float3*>(pMesh->getPoints().data()),
                                               uint32_t(pMesh->getPoints().size()), pMesh->getTriangles().data(),
                                               uint32_t(pMesh->getTriangles().size() / 3)));
}
