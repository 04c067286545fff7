#pragma once
#include "naval/CNavalInteractiveComponent.h"

// The submarine's battery: what the electric drive draws while submerged
// and the diesels put back on the surface.
class CSubmarineAccumulator : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];

    explicit CSubmarineAccumulator(CNavalObject* pOwner);

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;

    // Adds the amount's size, up to the capacity.
    void Charge(float fAmount);
    // Takes the amount's size, down to 0.
    void Discharge(float fAmount);

    float GetCharge() const noexcept { return battery_charge; }
    float GetCapacity() const noexcept { return charge_capacity; }
    void SetCharge(float f) noexcept { battery_charge = f; }

private:
    // Bad numbers from files or saves leave a battery in [0, capacity].
    void Sanitize();

    float charge_capacity = 0.0f;
    float battery_charge = 0.0f;
};
