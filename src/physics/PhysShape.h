#pragma once
#include "core/Vector.h"

class CPhysActor;

namespace rigid {
class Shape;
}

// The wrapper of one library shape; the shape carries it in its user data.
// Deleting the wrapper leaves the library shape to its actor.
class CPhysShape {
public:
    CPhysShape(CPhysActor* pActor, rigid::Shape* pShape);
    virtual ~CPhysShape();
    CPhysShape(const CPhysShape&) = delete;
    CPhysShape& operator=(const CPhysShape&) = delete;

    rigid::Shape* GetSDKShape() const { return m_pShape; }
    CPhysActor* GetActor() const { return m_pActor; }

    CPhysActor* m_pActor;
    rigid::Shape* m_pShape;
    bool m_bFloating = false;
    float m_fVolume = 0.0f;
};

// An infinite plane; it never floats.
class CPlaneShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
};
