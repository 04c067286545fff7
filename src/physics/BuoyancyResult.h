#pragma once
#include "core/Vector.h"

// What one buoyancy solve gives: submerged volume, centre of buoyancy,
// torque and force.
struct BuoyancyResult {
    float fVolume = 0.0f;
    float3 vCenter;
    float3 vTorque;
    float3 vForce;

    void Reset() { *this = BuoyancyResult{}; }
};
