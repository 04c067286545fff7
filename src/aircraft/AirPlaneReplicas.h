#pragma once
#include "core/StringA.h"

class CAirPlane;

// Makes an aircraft's replica once a network game registers; outside one
// nothing is made and aircraft stay local. The replica goes with its
// aircraft.
class AirPlaneReplicas {
public:
    virtual ~AirPlaneReplicas() = default;
    // sType names the aircraft's folder under AIRPLANES.
    virtual void CreateReplica(CAirPlane& airplane, const StringA& sType)
    {
        (void)airplane;
        (void)sType;
    }

    static AirPlaneReplicas& Get() noexcept;
    static void Set(AirPlaneReplicas* pReplicas) noexcept;
};
