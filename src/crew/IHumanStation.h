#pragma once
// What a person asks of the station (team slot) it is assigned to. The team
// slots implement it; they are controllers, so the station drives the
// person in control mode 3.
#include "core/Matrix.h"
#include "core/StringA.h"

#include <sigc++/signal.h>

class CHumanAIController;
class CHumanObject;
class IHumanDuty;

class IHumanStation {
public:
    virtual CHumanObject* GetOccupant() const = 0;
    virtual void ReleaseOccupant() = 0;
    // Puts the person in the station's ready state at once and activates it.
    virtual void PlaceReady(CHumanObject& human) = 0;
    virtual const StringA& GetStationName() const = 0;
    // The crew duty of the station; null when it has none.
    virtual IHumanDuty* GetStationDuty() const = 0;
    // Whether the one who mans it cannot be hit.
    virtual bool IsImmune() const = 0;
    // Whether the station names movement parameters for the ground controller.
    virtual bool HasMovementParameters() const = 0;
    virtual CHumanAIController& GetStationController() = 0;
    // Emitted when the station goes; null for a station that never goes
    // before the people who know it.
    virtual sigc::signal<void()>* GetGoneSignal() { return nullptr; }
    // The world matrix of the station's locator on its device; false for a
    // station without a device to stand on.
    virtual bool GetLocatorWorld(float4x3& mxOut) const
    {
        (void)mxOut;
        return false;
    }

protected:
    ~IHumanStation() = default;
};
