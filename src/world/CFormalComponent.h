#pragma once
#include "world/CInteractiveObjectComponent.h"

// A damageable part of a composite object: it counts among the owner's
// active parts, takes hits of its own and, once its hit points are gone,
// burns at full intensity and dies.
class CFormalComponent : public CInteractiveObjectComponent {
public:
    static constexpr float kDeathFire = 100.0f;

    explicit CFormalComponent(CCompositeInteractiveObject* pOwner);

    bool IsActive() const override { return true; }
    void OnBulletHit(IBulletHit* pBullet, const float3& vcPoint) override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;

    using CInteractiveObjectComponent::SetHP;
    // Hit points as they are, without touching the initial ones.
    void SetHP(float fHP) noexcept { m_fHP = fHP; }
    bool IsFormal() const noexcept { return m_bFormal; }
    void SetFormal(bool bFormal) noexcept { m_bFormal = bFormal; }

protected:
    // A part whose hit points are gone starts burning and dies, once.
    void DieIfDestroyed();

    bool m_bFormal = false;
};
