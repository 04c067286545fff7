// What wears floating debris down: bullet hits, explosions near it, and
// rams by vessels and other debris.
#include "ambient/AmbientRandom.h"
#include "ambient/CGR_FloaThings.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "weapons/CExplosion.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kExplosivePower = 50.0f;
constexpr float kExplosionLoss = 1000.0f;
// Caps radius over distance, which would otherwise grow without limit as a thing nears the centre
// of a blast.
constexpr float kMaxBlastRatio = 10.0f;

// The owner's own velocity is preferred; the actor's is used when the owner is missing or is not
// an interactive object.
float3 OwnerVelocity(const CPhysActor& other)
{
    if (const auto* pOwner = dynamic_cast<const CAbstractInteractiveObject*>(other.GetOwner()))
        return pOwner->GetVelocity();
    return other.GetLinearVelocity();
}

} // namespace

void CGR_FloaThings::OnHit(const ProjectileHitReport& report)
{
    // Other projectile kinds are ignored entirely: no loss, no splash and no change to the burst.
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    const float fMomentum = HitMagnitude(report);
    // With a draw of 0.5 and a momentum of 4 the loss is 6.5 * 4 = 26, so a box of strength 150
    // takes six such hits.
    m_fStrength -= (3.0f + 7.0f * ambient::RandUnit()) * fMomentum;
    CPhysActor* pActor = GetActor();
    if (pActor && ambient::IsFinite(report.vcDirection) && ambient::IsFinite(report.vcPoint))
        pActor->AddForceAtPos(report.vcDirection * fMomentum, report.vcPoint, rigid::ForceMode::Impulse);
    const float3 vcAt = pActor ? pActor->GetGlobalPosition() : m_vcPosition;
    StartEffect("SplashTorpedoDrop", vcAt);
    // The burst of a plain bullet break; the explosive case below overwrites it with a stronger
    // one.
    m_vcBurst = {0.0f, 5.0f, 0.0f};
    m_fSpread = 5.0f;
    // Each bullet has about an even chance to set off an explosive thing.
    if (m_bExplosive && (os::Random::Next() & 1) != 0) {
        if (CRootObject* pRoot = CRootObject::Current())
            CExplosion::MakeInRoot(*pRoot, vcAt, kExplosivePower, 0);
        m_vcBurst = {0.0f, 20.0f, 0.0f};
        m_fSpread = 10.0f;
        // More than a barrel's starting strength of 500, so a barrel that goes off is broken by
        // the CheckBroken call below.
        m_fStrength -= kExplosionLoss;
    }
    CheckBroken();
}

void CGR_FloaThings::OnContact(const PhysContactInfo& info)
{
    const CPhysActor* pOther = info.pOther;
    if (!pOther)
        return;
    const int nGroup = pOther->GetCollisionGroup();
    if (nGroup == PhysicsAPI::GROUP_EXPLOSION) {
        const auto* pExplosion = dynamic_cast<IExplosionHit*>(pOther->GetOwner());
        if (!pExplosion)
            return;
        const float3 d = m_vcPosition - pExplosion->GetCentre();
        const float fDistance = Length(d);
        // Turns away a zero or NaN distance before the divisions below.
        if (!(fDistance > 0.0f))
            return;
        const float fBlast = pExplosion->GetMaxRadius();
        const float fRatio = std::min(fBlast / fDistance, kMaxBlastRatio);
        // A ratio above 1 means the thing is inside the blast radius. With radius 20 and distance
        // 5 the ratio is 4, and a draw of 0.5 costs 7.5 * 20 * 4 = 600.
        if (!(fRatio > 1.0f))
            return;
        if (m_sKind != "BOARD")
            m_fStrength -= (5.0f + 5.0f * ambient::RandUnit()) * fBlast * fRatio;
        // The pieces fly back toward the blast's side.
        m_vcBurst = d * (-fRatio / fDistance);
        m_fSpread = 5.0f;
    } else if (nGroup == PhysicsAPI::GROUP_NAVAL || nGroup == PhysicsAPI::GROUP_GARBAGE) {
        const CPhysActor* pOwn = GetActor();
        const float3 vcOwn = pOwn ? pOwn->GetGlobalPosition() : m_vcPosition;
        const float3 vcApart = vcOwn - pOther->GetGlobalPosition();
        const float3 n = vcApart * ambient::SafeInverse(Length(vcApart));
        const float3 p = n * Dot(OwnerVelocity(*pOther), n);
        // Only the horizontal part of the other body's speed along n is kept, with a fixed upward
        // 5. A part of 12 gives a length of 13: above the default threshold of 12, but below a
        // box's 20.
        m_vcBurst = {p.x, 5.0f, p.z};
        const float fLength = Length(m_vcBurst);
        if (fLength > m_fRamThreshold) {
            m_fSpread = 0.5f * fLength;
            m_fStrength -= (10.0f + 30.0f * ambient::RandUnit()) * fLength;
        }
    } else {
        return;
    }
    // Reached by blasts and rams alike; the strength may be unchanged if the thing is a board or
    // the ram was too weak.
    CheckBroken();
}
