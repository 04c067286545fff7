/*
 * Keeps the battery's charge and lets callers fill or drain it by amounts whose sign is ignored.
 * Loading a record and restoring a saved state both end in the same clean-up, so neither leaves a
 * charge outside 0 to the capacity.
 */
#include "naval/CSubmarineAccumulator.h"

#include "core/State.h"
#include "edax/RecordField.h"

#include <algorithm>
#include <cmath>

const char CSubmarineAccumulator::TYPEID[] = "CSubmarineAccumulator::TYPEID";

CSubmarineAccumulator::CSubmarineAccumulator(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CSubmarineAccumulator::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, charge_capacity, "charge_capacity");
    RecordField(ar, battery_charge, "battery_charge");
    Sanitize();
}

bool CSubmarineAccumulator::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalInteractiveComponent::TransferState(pState))
        return false;
    pState->TransferFloat("battery_charge", &battery_charge);
    // Only the charge is restored here, so it is cut to the capacity the object already has.
    Sanitize();
    return true;
}

void CSubmarineAccumulator::Sanitize()
{
    // The capacity is repaired first because it is the upper bound of the clamp below, which must
    // not lie under 0.
    if (!std::isfinite(charge_capacity) || charge_capacity < 0.0f)
        charge_capacity = 0.0f;
    battery_charge = std::isfinite(battery_charge) ? std::clamp(battery_charge, 0.0f, charge_capacity) : 0.0f;
}

void CSubmarineAccumulator::Charge(float fAmount)
{
    if (std::isfinite(fAmount))
        battery_charge = std::min(battery_charge + std::fabs(fAmount), charge_capacity);
}

void CSubmarineAccumulator::Discharge(float fAmount)
{
    if (std::isfinite(fAmount))
        battery_charge = std::max(battery_charge - std::fabs(fAmount), 0.0f);
}
