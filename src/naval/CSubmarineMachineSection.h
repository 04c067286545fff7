#pragma once
#include "naval/CNavalMachineSection.h"

class CSubmarineAccumulator;

// The submarine's engine room: on the surface the diesels drive it and
// charge the battery; submerged the electric drive draws the battery and
// the boat is held to its depth speed. It answers every machine-section
// query under the machine-section kind.
class CSubmarineMachineSection : public CNavalMachineSection {
public:
    // Battery charge moves by power x seconds / this.
    static constexpr float kChargeUnit = 3600000.0f;

    explicit CSubmarineMachineSection(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void AttachToOwner() override;
    void ForgetComponent(const CNavalComponent& gone) override;
    void OnOwnerAttached() override;
    float GetSpeed() const override;
    bool IsElectricDrive() const override { return m_bElectricDrive; }

    void OnSubmarineStep(float fStep);
    void SetElectricDrive(bool bOn) noexcept { m_bElectricDrive = bOn; }
    CSubmarineAccumulator* GetAccumulator() const noexcept { return m_pAccumulator; }

private:
    bool m_bElectricDrive = false;
    float charge_consumption = 0.0f;
    float charge_recovery = 0.0f;
    StringA accumulator;
    CSubmarineAccumulator* m_pAccumulator = nullptr;
};
