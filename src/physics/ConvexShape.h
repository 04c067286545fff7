#pragma once
#include "physics/PhysShape.h"

#include <vector>

// A convex hull; its water mesh is the cooked hull's triangles, or the
// description's own vertices and indices, and its volume the cooked hull's.
class CConvexShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
    // An owned water mesh from a description's hull points and indices.
    void SetWaterMeshData(std::vector<float3> points, std::vector<uint32_t> indices);
    void ComputeVolume() override;
    // Borrows the cooked hull's points and triangles.
    void CreateWaterMesh() override;
};
