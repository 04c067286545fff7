// The step of a flying shell: tracer, expiry, proximity fuse, the ray and
// what it struck, the sea, and the ballistic move.
#include "weapons/CBullet.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ProfileManager.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Descs.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "weapons/ProjectileFlight.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kSplashCullRadius = 1.0f;
// The people's class, in the crew library above.
constexpr const char* kHumanTypeId = "CHumanObject::TYPEID";

// The type id is compared as text, since only its spelling is known here. No object, or one
// without a type id, is not a person.
bool IsHuman(const CAbstractInteractiveObject* pObject)
{
    const char* pTypeId = pObject ? pObject->GetTypeId() : nullptr;
    return pTypeId && pTypeId != CAbstract3DObject::kNoTypeId && std::strcmp(pTypeId, kHumanTypeId) == 0;
}

} // namespace

// A shell whose ray cannot be cast returns early, with its tracer ended and no move. In the other
// cases bAlive gathers the outcome and the move below still runs, even for a shell that has just
// ended.
bool CBullet::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    const float fNow = CurrentFrame().fGameTime;
    StartScheduledTracer(fNow);
    m_fStep = fNow - m_fLastUpdateTime;
    m_fLastUpdateTime = fNow;
    bool bAlive = true;
    if (fNow > m_fExpiryTime) {
        bAlive = false;
        if (m_pAmmo && m_pAmmo->ammo_class == CAmmoTypeManager::kAirBurst)
            Detonate(m_vcPosition, true);
    }
    if (m_pAmmo && m_pAmmo->ammo_class == CAmmoTypeManager::kAirBurst)
        UpdateProximityFuse();

    // A burst shell is gone, whatever else this step would have done.
    if (m_bDetonated)
        bAlive = false;

    const float fSpeed = Length(m_vcVelocity);
    // A shell at rest has no direction to cast its ray along: it ends.
    if (!(fSpeed >= kMinSpeed)) {
        EndTracer(fNow);
        return false;
    }
    const float3 vcDirection = m_vcVelocity * (1.0f / fSpeed);
    // At speed 800, a step of 0.02 and no offset the ray is 16 + 0.5 = 16.5 long. A step of 1.25
    // would give 1000.5, beyond kMaxRayLength, and ends the shell; the negated test below also
    // catches a length that is not a number.
    const float fLength = fSpeed * m_fStep + m_fRayMargin + m_fFlownOffset;
    if (!(fLength > 0.0f && fLength < kMaxRayLength)) {
        EndTracer(fNow);
        return false;
    }
    // No ray is cast while game time stands still, nor for a shell that has already burst.
    if (m_fStep != 0.0f && !m_bDetonated && CastRay(vcDirection, fSpeed, fLength))
        bAlive = false;
    if (!m_bInWater && bAlive)
        bAlive = EnterWater(vcDirection, fLength);

    // Velocity changes before position, so the move uses the new value: from level flight a step
    // of 0.02 gives a vertical speed of -0.196 and a drop of 0.00392.
    m_vcVelocity.y -= kGravity * m_fStep;
    m_vcPosition = m_vcPosition + m_vcVelocity * m_fStep;
    m_mxLocal.SetTranslation(m_vcPosition);
    float4x3 mWorld = m_mxLocal;
    mWorld.SetTranslation(m_vcPosition - CurrentFrame().vcOrigin);
    m_mxWorld = mWorld;
    MoveTracer();
    UpdateChildren();
    return bAlive;
}

void CBullet::StartScheduledTracer(float fNow)
{
    // A start time of 0 means that nothing is scheduled. The tracer receives its scheduled time,
    // not the current one, and the reset keeps it from being started again.
    if (m_fTracerStartTime > 0.0f && fNow > m_fTracerStartTime && m_hTracer == -1) {
        AddTracer(true, m_fTracerStartTime);
        m_fTracerStartTime = 0.0f;
    }
}

// Works in two stages: an enemy closer than 30 arms the fuse, and in a later step the armed shell
// bursts once the aircraft lies behind it or no aircraft is in the box. With velocity (0, 0, 800),
// an aircraft at offset (0, 5, 10) gives a positive product and the shell flies on; at (0, 5, -6)
// it bursts. A found aircraft of the shooter's side, or a missing shooter, leaves the fuse as it
// is.
void CBullet::UpdateProximityFuse()
{
    const float3 vcReach{kFuseReach, kFuseReach, kFuseReach};
    // Reused from step to step: the search allocates nothing once it found one.
    static WorldObjectRegistry::ObjectArray found;
    found.clear();
    CollectObjectsInBox(WorldTypeIds::kAirPlane, m_vcPosition - vcReach, m_vcPosition + vcReach, found, 1);
    CAbstractInteractiveObject* pAircraft = found.empty() ? nullptr : found.front();
    if (pAircraft) {
        const CAbstractInteractiveObject* pShooter = GetLiveShooter();
        if (!pShooter || pShooter->GetRelation() == pAircraft->GetRelation())
            return;
    }
    const float3 vcToAircraft = pAircraft ? pAircraft->GetPosition() - m_vcPosition : float3{};
    if (m_bArmed) {
        if (!pAircraft || Dot(vcToAircraft, m_vcVelocity) < 0.0f)
            Detonate(m_vcPosition, true);
    } else if (pAircraft && LengthSq(vcToAircraft) < kFuseReach * kFuseReach &&
               !pAircraft->IsExcludedFromEnemySearch()) {
        // An aircraft still held on its catapult does not arm the fuse.
        m_bArmed = true;
    }
}

bool CBullet::CastRay(const float3& vcDirection, float fSpeed, float fLength)
{
    PhysicsAPI& physics = PhysicsAPI::Instance();
    rigid::RaycastHit hit;
    CPhysActor* pActor =
        physics.RaycastClosest(m_vcPosition, vcDirection, fLength, physics.GetCollisionMask(PhysicsAPI::GROUP_BULLET), hit);
    // A shape without a registered actor has no owner to tell: ignored.
    if (!pActor)
        return false;
    const ProjectileHitReport report = projectiles::MakeHitReport(*this, ProjectileHitReport::kBullet, hit, vcDirection);
    // Null when the owner is of another kind. IsValidHit accepts null, so such a body still stops
    // the shell.
    auto* pHit = dynamic_cast<CAbstractInteractiveObject*>(pActor->GetOwner());
    if (!IsValidHit(pHit))
        return false;
    // A person's ragdoll part reacts to the hit.
    if (IsHuman(pHit))
        pActor->SetKinematic(false);
    PushBody(*pActor, vcDirection, fSpeed, report.vcPoint);
    OnRayHit(fSpeed * m_fMass, report.vcPoint);
    pActor->m_sigBulletHit.Emit(report);
    return true;
}

// Objects of the shooter's side are passed through when friendly fire is off or the filter is on,
// except an island fired at by a base. Both this and the torpedo boat rule need a living shooter;
// without one the shell strikes whatever the ray met.
bool CBullet::IsValidHit(CAbstractInteractiveObject* pHit)
{
    CAbstractInteractiveObject* pShooter = GetLiveShooter();
    const bool bFriendlyFire = (CurrentGameOptions().dwComplexity & kFriendlyFireBit) != 0;
    if ((m_bTargetFilter || !bFriendlyFire) && pHit && pShooter) {
        if (pHit->GetRelation() == pShooter->GetRelation() &&
            !(pShooter->GetTypeId() == WorldTypeIds::kBase && pHit->GetTypeId() == WorldTypeIds::kIsland))
            return false;
        const CAbstractInteractiveObject* pTarget = GetTarget();
        if (m_bTargetFilter && pTarget && pHit != pTarget && pHit->GetObjectType() == kTorpedoBoatType &&
            m_vcPosition.y > kOverflightHeight)
            return false;
    }
    return !(pHit && pHit == pShooter);
}

void CBullet::PushBody(CPhysActor& actor, const float3& vcDirection, float fSpeed, const float3& vcPoint) const
{
    if (!projectiles::IsFreeBody(actor))
        return;
    float3 vcImpulse = vcDirection * (fSpeed * m_fMass);
    // A shell of mass 50 at speed 800 carries 40000. On a body of mass 1000 that would be a change
    // of 40, so the impulse is cut to 20 * 1000 = 20000.
    if (actor.GetCollisionGroup() == kLimitedImpulseGroup) {
        const float fActorMass = actor.GetMass();
        if (fActorMass > 0.0f && Length(vcImpulse) / fActorMass > kMaxVelocityChange)
            vcImpulse = vcImpulse * (1.0f / std::max(Length(vcImpulse), 1e-20f)) * (kMaxVelocityChange * fActorMass);
    }
    actor.AddForceAtPos(vcImpulse, vcPoint, rigid::ForceMode::Impulse);
}

bool CBullet::EnterWater(const float3& vcDirection, float fLength)
{
    if (!(m_vcPosition.y + vcDirection.y * fLength < 0.0f))
        return true;
    // From height 4, with a direction y of -0.5 and length 16, the ray ends at -4. Then f = 4 / 8
    // = 0.5 and the crossing lies 8 along the path. The splash takes the water's own height there.
    const float f = -m_vcPosition.y / (vcDirection.y * fLength);
    const float3 vcCrossing = m_vcPosition + vcDirection * (f * fLength);
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    const float3 vcSplash{vcCrossing.x, pWater ? pWater->GetWaterHeight(vcCrossing.x, vcCrossing.z) : 0.0f,
                          vcCrossing.z};
    const FrameValues& frame = CurrentFrame();
    const bool bSeen =
        !frame.pCamera || frame.pCamera->IsSphereVisibleRelative(vcSplash - frame.vcOrigin, kSplashCullRadius) == 0;
    if (bSeen && m_pAmmo)
        if (CRootObject* pRoot = CRootObject::Current())
            StartObjectParticleEffect(pRoot, m_pAmmo->splash_effect, float3{1.0f, 1.0f, 1.0f}, vcSplash, 1);
    // Set before the tracer ends, because EndTracer plays the explosion sound only for a shell
    // that is not in the water.
    m_bInWater = 1;
    const bool bResult = Detonate(vcSplash, false);
    if (m_pAmmo)
        CAmmoTypeManager::GetInstance()->PlayClashSound(CAmmoTypeManager::kSplash, *m_pAmmo, vcSplash);
    return bResult;
}
