#pragma once
#include "naval/CNavalFormalComponent.h"

#include <sigc++/signal.h>

// A fuel tank: feeds machine sections, catches fire from hits, and on small
// fast boats may explode once, setting fire to the compartments around it.
class CNavalFuelTank : public CNavalFormalComponent {
public:
    explicit CNavalFuelTank(CNavalObject* pOwner);

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    void TakeDamage(float fAmount, const float3& vcPoint) override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;

    void ConsumeFuel(float fAmount);
    void Explode(float fAmount, const float3& vcPoint);

    float GetCapacity() const noexcept { return m_capacity; }
    float GetFuelLevel() const noexcept { return m_fuelLevel; }
    void SetFuelLevel(float f) noexcept { m_fuelLevel = f; }
    float GetIgnitionFactor() const noexcept { return m_fIgnitionFactor; }
    bool IsExploded() const noexcept { return m_bExploded; }

    sigc::signal<void()> signalDamage;

protected:
    float m_capacity = 0.0f;
    float m_fuelLevel = 0.0f;
    float m_detonationRk = 0.0f;
    float m_detonationImpk = 0.0f;
    float m_fIgnitionFactor = 0.01f;
    StringA m_sExplosionEmitter;
    bool m_bExploded = false;
};
