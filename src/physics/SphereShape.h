#pragma once
#include "physics/PhysShape.h"

// A sphere; its water mesh is a double pyramid of five vertices.
class CSphereShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
    // An edited radius is applied to the live shape, as boxes and capsules do.
    void Transfer(EdaxArchive& ar) override;
    void SaveToDesc(PVQ::Shape& desc) const override;
    void CreateWaterMesh() override;
};
