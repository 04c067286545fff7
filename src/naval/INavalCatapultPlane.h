#pragma once
#include "core/Matrix.h"

class CNavalObject;

// What a vessel's aircraft catapult asks of the aircraft it carries (the
// aircraft implements it beside its world object).
class INavalCatapultPlane {
public:
    // Speed 0, propulsion from its AI, waiting for orders, flight state cleared.
    virtual void ResetForCatapult() = 0;
    // Bound to its carrier vessel while it rides the catapult; let go.
    virtual void BindToCarrier(CNavalObject* pCarrier, bool bBound) = 0;
    // Placed on the catapult's tip (game coordinates).
    virtual void SetFlightTransform(const float4x3& mx) = 0;
    // The speed of its current flight manual.
    virtual float GetManualSpeed() const = 0;
    // Its flight controller at full propulsion for the run.
    virtual void SetFullPropulsion() = 0;
    virtual void SetSpeed(float fSpeed) = 0;
    virtual void ClearFlightState() = 0;
    // Its AI patrols around a point.
    virtual void Patrol(const float3& vcAround) = 0;

protected:
    ~INavalCatapultPlane() = default;
};
