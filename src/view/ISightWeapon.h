#pragma once
#include "core/Vector.h"

// The weapon whose sight a camera serves, as the camera and its look-from
// policy use it. The weapon library implements it.
class ISightWeapon {
public:
    virtual ~ISightWeapon() = default;
    // Whether any of its devices is busy (reloading or switching).
    virtual bool IsDeviceBusy() const = 0;
    virtual bool HasAmmo() const = 0;
    // Turns toward the direction (zoomed sight when asked); true when it can
    // point there, and vcReached is where it does point.
    virtual bool AimAt(const float3& vcDirection, bool bZoomed, float3& vcReached) = 0;
};
