/*
 * Moves a capsule's height and radius between the rigid shape, the editor and the saved record,
 * and builds the coarse mesh its volume comes from. CreateWaterMesh takes both sizes from the
 * rigid shape when it runs, and ComputeVolume only measures the mesh held at that moment.
 */
#include "physics/CapsuleShape.h"

#include "edax/RecordField.h"
#include "physics/PVQRecords.h"
#include "physics/WaterMesh.h"
#include "platform/rigid/Shape.h"

#include <cmath>

void CCapsuleShape::Transfer(EdaxArchive& ar)
{
    if (!ar.IsEditor() || !m_pShape)
        return;
    float fHeight = m_pShape->getHeight();
    float fRadius = m_pShape->getRadius();
    RecordField(ar, fHeight, "height");
    RecordField(ar, fRadius, "radius");
    // A height of 0 is accepted but a radius of 0 is not; a refused or non-finite number leaves
    // the shape's own value.
    if (std::isfinite(fHeight) && fHeight >= 0.0f)
        m_pShape->setHeight(fHeight);
    if (std::isfinite(fRadius) && fRadius > 0.0f)
        m_pShape->setRadius(fRadius);
}

void CCapsuleShape::SaveToDesc(PVQ::Shape& desc) const
{
    if (!m_pShape)
        return;
    desc.height = m_pShape->getHeight();
    desc.raduis = m_pShape->getRadius();
}

// Continuous collision: the swept test uses the capsule's radius, so a fast
// capsule does not pass through thin walls between two steps.
bool CCapsuleShape::CreateCCDSkeleton()
{
    // The negated comparison also turns away a NaN radius.
    if (!m_pShape || !(m_pShape->getRadius() > 0.0f))
        return false;
    m_pShape->setCcdSkeleton(m_pShape->getRadius());
    m_pShape->setFlag(rigid::ShapeDynamicCcd, true);
    return true;
}

void CCapsuleShape::ComputeVolume()
{
    if (m_pWaterMesh)
        m_fVolume = m_pWaterMesh->SignedVolume();
}

void CCapsuleShape::CreateWaterMesh()
{
    if (m_pWaterMesh || !m_pShape) {
        ComputeVolume();
        return;
    }
    const float r = m_pShape->getRadius();
    const float h = m_pShape->getHeight() * 0.5f;
    // Puts the ring corners at distance r from the axis: sqrt(k*k + k*k) = r, so r = 1 gives k of
    // about 0.707.
    const float k = r / std::sqrt(2.0f);
    std::vector<float3> points = {{0, -h - r, 0}, {-k, -h, -k}, {-k, -h, k}, {k, -h, k}, {k, -h, -k},
                                  {-k, h, -k},    {-k, h, k},   {k, h, k},   {k, h, -k}, {0, h + r, 0}};
    std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 6, 1, 6, 5, 1, 5, 8, 1, 8, 4,
                                       4, 8, 7, 4, 7, 3, 3, 7, 6, 3, 6, 2, 9, 5, 6, 9, 6, 7, 9, 7, 8, 9, 8, 5};
    AdoptWaterMesh(std::make_unique<WaterMesh>(std::move(points), std::move(triangles)));
}
