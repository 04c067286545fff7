#pragma once
#include "physics/PhysShape.h"

// An infinite plane; it never floats.
class CPlaneShape : public CPhysShape {
public:
    using CPhysShape::CPhysShape;
    bool SolveBuoyancy(float, BuoyancyResult&) override { return false; }
};
