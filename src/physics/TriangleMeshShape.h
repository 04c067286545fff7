#pragma once
#include "physics/PhysShape.h"

// A triangle mesh; the library shape's skin width is 0.5. Its water mesh and
// volume are the cooked mesh's.
class CTriangleMeshShape : public CPhysShape {
public:
    static constexpr float kSkinWidth = 0.5f;

    CTriangleMeshShape(CPhysActor* pActor, rigid::Shape* pShape);
    void ComputeVolume() override;
    void CreateWaterMesh() override;
};
