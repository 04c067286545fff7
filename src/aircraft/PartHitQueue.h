#pragma once
#include "core/Vector.h"
#include "world/HitSources.h"
#include "world/ObjectPtr.h"

#include <vector>

class CAbstractInteractiveObject;

// What struck an aircraft part during the physics step, kept for the main
// thread. The physics step runs as a worker task beside the particle task
// and the camera collection, so the damage it finds, and all that damage
// sets off (emitters, weapons falling silent, signals to scripts), waits for
// the part's next update. Released explosions and shooters read as none.
class PartHitQueue {
public:
    // A bullet, rocket or air bomb as the damage formulas read it, taken
    // at impact: the projectile itself may be gone by the time the hit is
    // applied. A bullet strikes as a collision, a finned one as a hit.
    class ProjectileHit : public IBulletHit, public IWeaponHit {
    public:
        ProjectileHit(bool bFinned, CAbstract3DObject* pShooter, float fMass, const float3& vcVelocity,
                      const float3& vcPoint)
            : m_shooter(pShooter), m_fMass(fMass), m_vcVelocity(vcVelocity), m_vcPoint(vcPoint), m_bFinned(bFinned)
        {
        }
        CAbstract3DObject* GetShooter() const override { return m_shooter.Get(); }
        CAbstract3DObject* GetOwner() const override { return m_shooter.Get(); }
        float GetAmmoMass() const override { return m_fMass; }
        float GetMass() const override { return m_fMass; }
        float3 GetVelocity() const override { return m_vcVelocity; }
        void SetArmorFactor(float fFactor) override { m_fArmor = fFactor; }
        float GetArmorFactor() const override { return m_fArmor; }
        const float3& GetPoint() const noexcept { return m_vcPoint; }
        bool IsFinned() const noexcept { return m_bFinned; }

    private:
        ObjectPtr m_shooter;
        float m_fMass = 0.0f;
        float3 m_vcVelocity;
        float3 m_vcPoint;
        float m_fArmor = 1.0f;
        bool m_bFinned = false;
    };
    struct ExplosionHit {
        ObjectPtr explosion;
        float3 vcPoint;
    };

    PartHitQueue();

    void AddContactDamage(float fAmount) noexcept { m_fContactDamage += fAmount; }
    void AddExplosion(CAbstractInteractiveObject* pExplosion, const float3& vcPoint);
    void AddProjectile(bool bFinned, CAbstract3DObject* pShooter, float fMass, const float3& vcVelocity,
                       const float3& vcPoint);

    bool IsEmpty() const noexcept
    {
        return m_fContactDamage == 0.0f && m_explosions.empty() && m_projectiles.empty();
    }
    // Hands each kept hit to the part, then forgets them all.
    template <class Contact, class Explosion, class Projectile>
    void Drain(Contact&& onContact, Explosion&& onExplosion, Projectile&& onProjectile)
    {
        const float fContact = m_fContactDamage;
        m_fContactDamage = 0.0f;
        if (fContact > 0.0f)
            onContact(fContact);
        for (ExplosionHit& hit : m_explosions)
            if (auto* pExplosion = dynamic_cast<IExplosionHit*>(hit.explosion.Get()))
                onExplosion(*pExplosion, hit.vcPoint);
        for (ProjectileHit& hit : m_projectiles)
            onProjectile(hit);
        m_explosions.clear();
        m_projectiles.clear();
    }

private:
    float m_fContactDamage = 0.0f;
    std::vector<ExplosionHit> m_explosions;
    std::vector<ProjectileHit> m_projectiles;
};
