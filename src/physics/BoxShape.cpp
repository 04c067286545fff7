/*
 * Ties the physics engine's box to the editor's records, the saved description and the water
 * solver. The live shape holds the dimensions; the methods read them from it and keep no copy.
 */
#include "physics/BoxShape.h"

#include "edax/RecordField.h"
#include "physics/PVQRecords.h"
#include "physics/PhysConvert.h"
#include "physics/WaterMesh.h"
#include "platform/rigid/Shape.h"

namespace {

bool PositiveFinite3(const float3& v) { return IsValidFloat3(v) && v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; }

} // namespace

void CBoxShape::Transfer(EdaxArchive& ar)
{
    if (!ar.IsEditor() || !m_pShape)
        return;
    float3 vDimensions = FromNxVec3(m_pShape->getDimensions());
    RecordField(ar, vDimensions, "dimensions");
    // Zero, negative or non-finite edits are dropped and the shape keeps its size.
    if (PositiveFinite3(vDimensions))
        m_pShape->setDimensions(ToNxVec3(vDimensions));
}

void CBoxShape::SaveToDesc(PVQ::Shape& desc) const
{
    if (m_pShape)
        desc.dimensions = FromNxVec3(m_pShape->getDimensions());
}

void CBoxShape::CreateWaterMesh()
{
    if (m_pWaterMesh || !m_pShape) {
        ComputeVolume();
        return;
    }
    const float3 h = FromNxVec3(m_pShape->getDimensions());
    std::vector<float3> points(8);
    // The dimensions are half extents and the bits of i pick the signs: corner 5 is (+x, -y, +z).
    for (uint32_t i = 0; i < 8; ++i)
        points[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    std::vector<uint32_t> triangles = {0, 2, 3, 3, 1, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                       1, 3, 7, 7, 5, 1, 3, 2, 6, 6, 7, 3, 2, 0, 4, 4, 6, 2};
    AdoptWaterMesh(std::make_unique<WaterMesh>(std::move(points), std::move(triangles)));
}
