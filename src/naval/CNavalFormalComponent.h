#pragma once
#include "naval/CNavalComponent.h"

// A compartment of the hull hung on the vessel itself (engine rooms, tanks,
// steering gear, cockpit). It can burn: the fire grows, hurts the
// compartment and its vessel, and is fought by the vessel's repair. The fire
// shows at the compartment's locator of its hull part once it is bound
// there; unbound, an intensity neither grows nor hurts.
class CParticleEmitter;

class CNavalFormalComponent : public CNavalComponent {
public:
    static constexpr float kMaxFireIntensity = 100.0f;
    static constexpr float kFireGrowth = 0.5f;
    static constexpr float kFireDamage = 0.0001f;
    static constexpr float kFireLit = 0.001f;

    explicit CNavalFormalComponent(CNavalObject* pOwner);

    bool TransferState(SaveLoadSystem::State* pState) override;
    bool Update(const float4x3& mParentWorld) override;
    void AttachToOwner() override;
    bool IsFormal() const override { return true; }
    bool IsBurning() const override { return m_fFireIntensity > kFireLit; }

    void StartBurn(float fIntensity);
    // One frame of fire fighting at the rate.
    void Extinguish(float fRate);
    void MarkFireChanged();
    bool CanBurn() const noexcept { return m_bFireAble; }
    void SetFireAble() noexcept { m_bFireAble = true; }
    float GetFireIntensity() const { return IsBurning() ? m_fFireIntensity : 0.0f; }
    bool IsFireBound() const noexcept { return m_bFireBound; }
    const StringA& GetBurningParticleName() const noexcept { return m_sBurningParticleName; }

protected:
    virtual void OnFireOut();
    // A collision sets the compartment on fire when the other object pierces
    // its armour and a draw falls under the ignition chance x piercing.
    bool RollCollisionFire(IWeaponHit* pOther, float fIgnitionFactor) const;
    // Binds the fire to the hull part's locator when both exist.
    void BindFire();
    // The fire's step: growth and the damage it does, or its end.
    void UpdateFire(float fStep);
    // The flames at the locator follow the fire: lit while it burns, as
    // strong as it is, stopped once it is out.
    void UpdateFireDisplay();

    StringA m_sBurningParticleName{"Burning"};
    float m_fFireIntensity = 0.0f;
    bool m_bFireBound = false;
    bool m_bBurnOutReported = false;
    bool m_bFireAble = false;
    CParticleEmitter* m_pFireEmitter = nullptr;

public:
    CParticleEmitter* GetFireEmitter() const noexcept { return m_pFireEmitter; }
};
