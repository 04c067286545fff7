// The physics-step handlers of a garbage unit: buoyancy at its mass points,
// wear from hard impacts, and bullet hits.
#include "ambient/AmbientFrame.h"
#include "ambient/AmbientHits.h"
#include "ambient/AmbientRandom.h"
#include "ambient/CGarbageUnit.h"
#include "physics/PhysActor.h"
#include "physics/PhysOwner.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "world/HitSources.h"

#include <cmath>

// Each mass point is lifted on its own, at its own world position, so points at unequal depths
// turn the body as well as raise it.
void CGarbageUnit::ApplyBuoyancy()
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    const float4x3 pose = pActor->GetGlobalPose();
    const bool bPushable = !pActor->IsImmovable() && !pActor->IsKinematic();
    // A body already climbing faster than 1 gets half the lift, which curbs its bobbing.
    const bool bRising = pActor->GetLinearVelocity().y > 1.0f;
    for (uint32_t i = m_vecPoint.GetSize(); i-- > 0;) {
        const SPhysPoint& point = m_vecPoint[i];
        const float3 p = TransformPoint(point.m_vcLocalPos, pose);
        const float fDepth = ambient::WaterHeightAt(p.x, p.z) - p.y;
        // A point higher above the water than its radius gets no force: with radius 0.5, a height
        // of 0.6 gives depth -0.6 and is skipped, while 0.4 still counts.
        if (fDepth < -point.m_fRad)
            continue;
        float fForce = BuoyancyForce(fDepth, point.m_fRad, ambient::RandUnit());
        if (bRising)
            fForce *= 0.5f;
        // Written as a negation so that a NaN force is skipped too.
        if (!(fForce > 0.0f))
            continue;
        // The sideways parts are random within -1.5 to 1.5, so the piece drifts and rocks instead
        // of rising straight.
        const float3 vcForce{3.0f * (ambient::RandUnit() - 0.5f), fForce, 3.0f * (ambient::RandUnit() - 0.5f)};
        if (bPushable && ambient::IsFinite(vcForce) && ambient::IsFinite(p))
            pActor->AddForceAtPos(vcForce, p, rigid::ForceMode::Force);
    }
}

void CGarbageUnit::OnImpact(const PhysContactInfo& info)
{
    const float fStep = PhysicsAPI::Instance().GetStep();
    // Force times step is the impulse of the contact, and a tenth of it is set against the
    // threshold. A force of 6000 over a step of 0.02 gives 120, then 12; with a threshold of 10, k
    // is 2 and the unit loses 1 to 2 hit points.
    const float k = std::sqrt(Dot(info.vSumNormalForce, info.vSumNormalForce)) * fStep * 0.1f - m_fImpactThreshold;
    if (k > 0.0f)
        m_fHitPoints -= k * (0.5f + 0.5f * ambient::RandUnit());
}

void CGarbageUnit::OnHit(const ProjectileHitReport& report)
{
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    auto* pShell = dynamic_cast<IShellHit*>(report.pProjectile);
    if (pShell)
        pShell->PlayImpactEffects(report.vcPoint, m_sMaterial, report.vcNormal);
    const float fImpulse = ambient::ProjectileMomentum(report);
    if (!std::isfinite(fImpulse))
        return;
    // The push is applied even when the impulse is below the threshold; only the wear further down
    // needs an excess.
    if (CPhysActor* pActor = GetActor()) {
        const float3 vcPush = report.vcDirection * fImpulse;
        if (ambient::IsFinite(vcPush) && ambient::IsFinite(report.vcPoint))
            pActor->AddForceAtPos(vcPush, report.vcPoint, rigid::ForceMode::Impulse);
    }
    const float fOver = fImpulse - m_fImpactThreshold;
    if (fOver > 0.0f)
        m_fHitPoints -= fOver * (0.5f + 0.5f * ambient::RandUnit());
}
