#pragma once
#include "physics/PhysShape.h"

// A capsule along its local y; its water mesh is ten vertices and its volume
// that mesh's.
class CCapsuleShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
    void Transfer(EdaxArchive& ar) override;
    void SaveToDesc(PVQ::Shape& desc) const override;
    bool CreateCCDSkeleton() override;
    void ComputeVolume() override;
    void CreateWaterMesh() override;
};
