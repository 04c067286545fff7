#pragma once
#include "physics/PhysShape.h"

// A box; its water mesh is its eight corners. Its volume stays 0.
class CBoxShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
    void Transfer(EdaxArchive& ar) override;
    void SaveToDesc(PVQ::Shape& desc) const override;
    void CreateWaterMesh() override;
};
