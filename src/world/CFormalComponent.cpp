/*
 * Checks for death after each bullet or collision. The base handler runs first, so DieIfDestroyed
 * sees the hit points that this hit left.
 */
#include "world/CFormalComponent.h"

#include "world/BurningEffect.h"

CFormalComponent::CFormalComponent(CCompositeInteractiveObject* pOwner) : CInteractiveObjectComponent(pOwner) {}

void CFormalComponent::OnBulletHit(IBulletHit* pBullet, const float3& vcPoint)
{
    CInteractiveObjectComponent::OnBulletHit(pBullet, vcPoint);
    DieIfDestroyed();
}

void CFormalComponent::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    CInteractiveObjectComponent::OnCollision(pOther, vcPoint);
    DieIfDestroyed();
}

void CFormalComponent::DieIfDestroyed()
{
    // Zero counts as destroyed; the dead test keeps later hits from setting the fire again.
    if (m_fHP > 0.0f || IsDead())
        return;
    if (m_pBurning)
        m_pBurning->SetIntensity(kDeathFire);
    SetDead(true);
}
