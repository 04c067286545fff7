#pragma once
#include "naval/CNavalFormalComponent.h"

#include <sigc++/connection.h>

#include <sigc++/signal.h>

class CNavalFuelTank;

// The engine room: turns the requested speed into what it delivers to its
// screws, at a limited rate, braking apart, losing power with damage and
// burning fuel from its tank. Engine units are speed times the gear ratio.
class CNavalMachineSection : public CNavalFormalComponent {
public:
    explicit CNavalMachineSection(CNavalObject* pOwner);

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void TakeDamage(float fAmount, const float3& vcPoint) override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;
    void AttachToOwner() override;
    void ForgetComponent(const CNavalComponent& gone) override;
    void OnOwnerAttached() override;
    float GetDamageFractionFactor() const override { return 2.0f; }
    virtual float GetSpeed() const { return m_fDeliveredSpeed; }
    virtual bool IsElectricDrive() const { return false; }

    void OnPhysicsStep(float fStep);
    void DeriveAccelerations();
    void SetSpeedImmediate(int nMode, float x);
    float GetEffectiveMaxSpeed() const;
    // m_fSpeedFactor, with the health ratio below 75 % of the hit points.
    float GetDamageFactor() const;
    float GetPowerRatio() const;
    float GetModePowerRatio() const;
    float GetReverseRatio() const;
    void SetSpeedSlider(float x);

    float GetMaxSpeed() const noexcept { return m_maxSpeed; }
    float GetNeutralSpeed() const noexcept { return m_neutralSpeed; }
    float GetDriveGear() const noexcept { return m_driveGear; }
    float GetReverseGear() const noexcept { return m_reverseGear; }
    // The gear of a mode: drive ahead, reverse astern, none stopped.
    float GetGearForMode(int nMode) const noexcept;
    int GetMode() const noexcept { return m_gear; }
    float GetEngineSetting() const noexcept { return m_fSpeed; }
    float GetTargetSpeed() const noexcept { return m_fTargetSpeed; }
    float GetSpeedSlider() const noexcept { return m_speedSlider; }
    float GetForceAcceleration() const noexcept { return m_fForceAcceleration; }
    float GetReversForceAcceleration() const noexcept { return m_fReversForceAcceleration; }
    CNavalFuelTank* GetFuelTank() const noexcept { return m_pFuelTank; }
    void SetSpeedFactor(float f) noexcept { m_fSpeedFactor = f; }
    float GetSpeedFactor() const noexcept { return m_fSpeedFactor; }
    void SetThrottleLock(bool bLock) noexcept { m_bFrobidTrottle = bLock ? 1 : 0; }
    bool IsThrottleLocked() const noexcept { return m_bFrobidTrottle != 0; }
    // Written by the vessel's speed orders: mode, target, and (at once) all.
    void SetOrder(int nMode, float fTarget) noexcept;
    void SetOrderImmediate(int nMode, float fTarget) noexcept;

    sigc::signal<void()> signalDamage;

protected:
    sigc::connection m_connPhysicsStep;
    float m_fForceAcceleration = 0.0f;
    float m_fReversForceAcceleration = 0.0f;
    float m_acceleration = 0.0f;
    float m_reversAcceleration = 0.0f;
    float m_maxSpeed = 0.0f;
    float m_neutralSpeed = 0.0f;
    float m_driveGear = 0.0f;
    float m_reverseGear = 0.0f;
    int m_gear = 0;
    float m_fuelConsumption = 0.0f;
    float m_fDeliveredSpeed = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fTargetSpeed = 0.0f;
    int m_bFrobidTrottle = 0;
    float m_fSpeedFactor = 1.0f;
    StringA m_sFuelTank;
    CNavalFuelTank* m_pFuelTank = nullptr;
    float m_speedSlider = 0.0f;
    bool m_bAccelerationsDerived = false;
};
