// What hurts a dolphin: bullets, explosions near it and the vessels that
// ram it; each hit sends its group away.
#include "ambient/AmbientRandom.h"
#include "ambient/CGR_Dolphin.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

// Death needs health strictly below zero, so a dolphin at exactly 0 lives on. The state test keeps
// an already dead dolphin from being set again.
void CGR_Dolphin::CheckDead()
{
    if (m_fHealth < 0.0f && m_nState != kDead)
        m_nState = kDead;
}

void CGR_Dolphin::Push(const float3& n, float fScale)
{
    // The push is the velocity's component along n, scaled, so a dolphin with no speed along n
    // gets none. With velocity (4, 0, 0), n (1, 0, 0) and a scale of 0.5 it is (2, 0, 0).
    const float3 vcPush = n * (Dot(m_vcVelocity, n) * fScale);
    // m_vcPush is a running sum, so one NaN let in here would stay in it through later pushes.
    if (ambient::IsFinite(vcPush))
        m_vcPush = m_vcPush + vcPush;
}

void CGR_Dolphin::OnHit(const ProjectileHitReport& report)
{
    // With a random draw of 0.5 and a hit magnitude of 2 the damage is (3 + 3.5) * 2 = 13, and the
    // push scale below becomes 0.065.
    const float fDamage = (3.0f + 7.0f * ambient::RandUnit()) * HitMagnitude(report);
    m_fHealth -= fDamage;
    Push(report.vcNormal, 0.005f * fDamage);
    m_steer.turnRate += Spread(0.005f * fDamage);
    StartEffect("ClashBlood", m_vcPosition);
    if (m_pGroup)
        CGR_AbstractGeneral::StartMigration(*m_pGroup);
    CheckDead();
}

// Works as OnHit does, but the damage comes from ContactDamage with no random factor added here,
// and the push direction is taken from the contact point.
void CGR_Dolphin::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    const float fDamage = ContactDamage(pOther);
    m_fHealth -= fDamage;
    Push(AwayFrom(vcPoint), 0.005f * fDamage);
    m_steer.turnRate += Spread(0.005f * fDamage);
    StartEffect("ClashBlood", m_vcPosition);
    if (m_pGroup)
        CGR_AbstractGeneral::StartMigration(*m_pGroup);
    CheckDead();
}

void CGR_Dolphin::OnExplosionNear(const IExplosionHit& explosion)
{
    const float fRatio = BlastRatio(explosion);
    // Written as a negation so that a NaN ratio also leaves here, before it can reach the health.
    if (!(fRatio > 1.0f))
        return;
    const float3 d = m_vcPosition - explosion.GetCentre();
    m_fHealth -= (5.0f + 5.0f * ambient::RandUnit()) * explosion.GetMaxRadius() * fRatio;
    m_steer.turnRate += Spread(0.2f * fRatio);
    // At the very centre of the blast d is zero and this direction becomes NaN; Push then drops
    // it, while the damage above still counts.
    Push(d * (1.0f / Length(d)), 0.5f * fRatio);
    m_steer.turnRate += Spread(0.5f * fRatio);
    if (m_pGroup)
        CGR_AbstractGeneral::StartMigration(*m_pGroup);
    CheckDead();
}

void CGR_Dolphin::OnRammed(const CAbstractInteractiveObject& vessel)
{
    m_steer.verticalSpeed -= 0.5f;
    const float v = Length(vessel.GetVelocity());
    // The comparison already fails for NaN and isfinite rules out infinity, so a broken vessel
    // speed leaves the health alone.
    if (v > 7.0f && std::isfinite(v))
        m_fHealth += Spread(20.0f * v);
    // CheckDead is not used here because the group flees only when the ram kills; a ram that is
    // survived leaves the group where it is.
    if (m_fHealth < 0.0f && m_nState != kDead) {
        if (m_pGroup)
            CGR_AbstractGeneral::StartMigration(*m_pGroup);
        m_nState = kDead;
    }
}

void CGR_Dolphin::OnContact(const PhysContactInfo& info)
{
    if (!info.pOther || info.pOther->GetCollisionGroup() != PhysicsAPI::GROUP_EXPLOSION)
        return;
    const auto* pExplosion = dynamic_cast<const IExplosionHit*>(info.pOther->GetOwner());
    if (!pExplosion)
        return;
    // The force is capped at 10 to bound the damage. A force of 25 counts as 10, so with a radius
    // of 4 and a draw of 0.5 the loss is 7.5 * 4 * 10 = 300.
    const float m = std::min(Length(info.vSumNormalForce), 10.0f);
    if (!(m > 1.0f))
        return;
    m_fHealth -= (5.0f + 5.0f * ambient::RandUnit()) * pExplosion->GetMaxRadius() * m;
    m_steer.turnRate += Spread(0.2f * m);
    Push(AwayFrom(pExplosion->GetCentre()), 0.5f * m);
    m_steer.turnRate += Spread(0.5f * m);
    if (m_pGroup)
        CGR_AbstractGeneral::StartMigration(*m_pGroup);
    CheckDead();
}
