/*
 * Takes both the volume and the water mesh of a shape from its cooked triangle mesh, and sets the
 * skin width on construction.
 */
#include "physics/TriangleMeshShape.h"

#include "physics/WaterMesh.h"
#include "platform/rigid/Shape.h"
#include "platform/rigid/TriangleMesh.h"

CTriangleMeshShape::CTriangleMeshShape(CPhysActor* pActor, rigid::Shape* pShape) : CPhysShape(pActor, pShape)
{
    if (m_pShape)
        m_pShape->setSkinWidth(kSkinWidth);
}

void CTriangleMeshShape::ComputeVolume()
{
    // Without a cooked mesh m_fVolume keeps its previous value.
    if (m_pShape && m_pShape->getTriangleMesh())
        m_fVolume = m_pShape->computeVolume();
}

void CTriangleMeshShape::CreateWaterMesh()
{
    const rigid::TriangleMesh* pMesh = m_pShape ? m_pShape->getTriangleMesh() : nullptr;
    if (m_pWaterMesh || !pMesh) {
        ComputeVolume();
        return;
    }
    // The water mesh borrows these arrays, so the cooked mesh must outlive it. Three indices make
    // a triangle: 36 indices give 12.
    AdoptWaterMesh(std::make_unique<WaterMesh>(reinterpret_cast<const float3*>(pMesh->getVertices().data()),
                                               uint32_t(pMesh->getVertices().size()), pMesh->getTriangles().data(),
                                               uint32_t(pMesh->getTriangles().size() / 3)));
}
