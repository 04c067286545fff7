/*
 * Exposes the sphere's radius to the editor and to saved descriptions, and builds a coarse closed
 * mesh from it for buoyancy.
 */
#include "physics/SphereShape.h"

#include "edax/RecordField.h"
#include "physics/PVQRecords.h"
#include "physics/WaterMesh.h"
#include "platform/rigid/Shape.h"

#include <cmath>

void CSphereShape::Transfer(EdaxArchive& ar)
{
    if (!ar.IsEditor() || !m_pShape)
        return;
    float fRadius = m_pShape->getRadius();
    RecordField(ar, fRadius, "radius");
    // A zero, negative or non-finite edit is dropped and the shape keeps its old radius.
    if (std::isfinite(fRadius) && fRadius > 0.0f)
        m_pShape->setRadius(fRadius);
}

void CSphereShape::SaveToDesc(PVQ::Shape& desc) const
{
    if (m_pShape)
        desc.raduis = m_pShape->getRadius();
}

void CSphereShape::CreateWaterMesh()
{
    if (m_pWaterMesh || !m_pShape) {
        ComputeVolume();
        return;
    }
    const float r = m_pShape->getRadius();
    // 120 and 240 degrees in radians: points 1 to 3 lie evenly on the equator, between top 0 and
    // bottom 4.
    const float a = 2.0943935f;
    const float b = 4.188787f;
    std::vector<float3> points = {
        {0.0f, r, 0.0f}, {r, 0.0f, 0.0f}, {r * std::cos(a), 0.0f, r * std::sin(a)},
        {r * std::cos(b), 0.0f, r * std::sin(b)}, {0.0f, -r, 0.0f}};
    // The winding gives each face a positive term in WaterMesh::SignedVolume; radius 1 yields
    // about 0.866.
    std::vector<uint32_t> triangles = {4, 1, 2, 4, 2, 3, 4, 3, 1, 0, 1, 3, 0, 3, 2, 0, 2, 1};
    AdoptWaterMesh(std::make_unique<WaterMesh>(std::move(points), std::move(triangles)));
}
