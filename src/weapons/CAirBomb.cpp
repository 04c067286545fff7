/*
 * Flies a dropped bomb as a physics capsule and decides when it goes off. The constructor builds
 * the mesh, then the body, then its pose and signal handlers. Before each physics step StepPhysics
 * records position and velocity, looks ahead with a ray, applies fin torque and steers a guided
 * bomb. The contact, water and projectile handlers only mark a hit; Update then runs the arming,
 * delay and lifetime clocks and sets off the explosion. Those handlers and the ray do not detonate
 * an unarmed bomb or a network copy.
 */
#include "weapons/CAirBomb.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "platform/rigid/Descs.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ProjectileFlight.h"
#include "weapons/ProjectileReplicas.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <cmath>

const char CAirBomb::TYPEID[] = "CAirBomb::TYPEID";

namespace {

// The extents of a bomb without a mesh.
constexpr float3 kBombExtents{0.4f, 0.4f, 1.6f};
constexpr float kBombMinSpeed = 0.000001f;
// rand() × this - 2π: a spin of -2π..2π radians per second.
constexpr float kBombSpinPerDraw = 0.0003835069f;
constexpr float kBombTwoPi = 6.2831855f;
// Twice 9.81 and, below, one over 9.81, as the fall time in Guide needs them.
constexpr float kBombTwiceGravity = 19.62f;
constexpr float kBombInverseGravity = 0.10193679f;
constexpr float kBombMinFallTime = 1e-20f;

float BombClock()
{
    return CurrentFrame().fGameTime;
}

} // namespace

// The ammunition record is kept by pointer, so it must outlive the bomb.
CAirBomb::CAirBomb(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
                   const float3& vcVelocity, float fLaunchTime, const CAmmoTypeManager::AMMO_PARAMS& params,
                   const NetShotRecord& shot)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_AIRBOMB)
    , m_pAmmo(&ammo)
    , m_params(params)
    , m_fLaunchTime(fLaunchTime)
    , m_fDelay(ammo.detonator_delay)
    , m_fArmingTime(ammo.detonator_activation_time)
    , m_shot(shot)
{
    SetName("AirBomb");
    m_pTypeId = TYPEID;
    if (CSceneObject* pShared = CAmmoTypeManager::GetInstance()->GetAmmoMesh(ammo.name)) {
        m_pMesh = new CGameObject(GetSceneObject(pShared->m_sName.c_str()));
        AttachChild(m_pMesh);
    }
    // The mesh has to be attached by now, because the body takes its size from it, and PlaceBody
    // needs the actor made here.
    CreateBody();
    PlaceBody(vcPosition, vcFacing, vcVelocity);
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
}

CAirBomb::~CAirBomb()
{
    // The replica reads the body for its destruction: it goes first.
    m_pSyncObject.reset();
}

void CAirBomb::AttachSyncObject(IProjectileSyncObject* pSync)
{
    m_pSyncObject.reset(pSync);
}

void CAirBomb::CreateBody()
{
    float3 vcSize = kBombExtents;
    if (m_pMesh) {
        AABB box;
        m_pMesh->GetLocalBounds(box);
        const float3 vcMeshSize = box.m_vcMax - box.m_vcMin;
        // Bounds that are empty or not finite would give a useless capsule, so the default extents
        // stay in force.
        if (std::isfinite(LengthSq(vcMeshSize)) && LengthSq(vcMeshSize) > 0.0f)
            vcSize = vcMeshSize;
    }
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    projectiles::SortedExtents(vcSize, a, b, c);
    CPhysActor* pActor = m_physModel->AddActor(false);
    // Lays the capsule's local y along the body's z, the axis that the spin and the fin torque use
    // as forward.
    const float4x3 mAxis{float3{1.0f, 0.0f, 0.0f}, float3{0.0f, 0.0f, -1.0f}, float3{0.0f, 1.0f, 0.0f}, float3{}};
    // The rounded ends add to the length: extents of 1.6 and 0.4 give a radius of 0.2 and a
    // straight part of 1.2, 1.6 in all.
    if (CPhysShape* pShape = pActor->CreateCapsuleShape(mAxis, b * 0.5f, std::max(a - b, 0.0f))) {
        pShape->m_bFloating = true;
        pShape->CreateWaterMesh();
    }
    // The full diagonal of the extents, about 1.70 for the default size, which makes the ray
    // margin about 2.55.
    m_fBoundingRadius = std::sqrt(a * a + b * b + c * c);
    m_cameraDistance = 3.0f * m_fBoundingRadius;
    m_fRayMargin = 1.5f * m_fBoundingRadius;
}

void CAirBomb::PlaceBody(const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity)
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    const float4x3 mPose = projectiles::FacingMatrix(vcPosition, vcFacing);
    pActor->SetCollisionGroup(PhysicsAPI::GROUP_AIRBOMB);
    pActor->UpdateMassFromShapes(0.0f, m_pAmmo->mass);
    pActor->SetGlobalPose(mPose);
    // Contacts are reported; bodies do not bounce off the bomb.
    pActor->SetResponse(false);
    pActor->m_sigPreStep.connect(sigc::mem_fun(*this, &CAirBomb::StepPhysics));
    pActor->m_sigContact.connect(sigc::mem_fun(*this, &CAirBomb::OnContact));
    pActor->m_sigEnterWater.connect(sigc::mem_fun(*this, &CAirBomb::OnWaterEntry));
    pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CAirBomb::OnProjectileHit));
    pActor->SetLinearDamping(0.0f);
    if (!pActor->IsImmovable()) {
        pActor->SetLinearVelocity(vcVelocity);
        const float fSpin = static_cast<float>(os::Random::Next()) * kBombSpinPerDraw - kBombTwoPi;
        pActor->SetAngularVelocity(mPose.Row(2) * fSpin);
    }
    // Seeds the remembered state, so that code running before the first physics step finds the
    // launch values.
    m_vcPosition = vcPosition;
    m_vcVelocity = vcVelocity;
}

CPhysActor* CAirBomb::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

void CAirBomb::Detonate() noexcept
{
    // Overwriting the delay skips whatever was left of it, so the next Update explodes. Setting
    // m_bHit alone, as OnWaterEntry does, lets the delay run first.
    m_bHit = true;
    m_fDelay = -1.0f;
}

bool CAirBomb::IsTracking() const
{
    return m_params.dwGuidance != 0 && m_params.pTracked.Get() != nullptr;
}

void CAirBomb::StepPhysics(CPhysActor* pActor, float fStep)
{
    if (!pActor)
        return;
    // Position and velocity are taken before the step is solved; OnWaterEntry relies on this to
    // know the speed before the water slowed the bomb.
    m_vcPosition = pActor->GetGlobalPoseSDK().Translation();
    m_vcVelocity = pActor->GetLinearVelocitySDK();
    const float fSpeed = Length(m_vcVelocity);
    // Without a usable speed there is no direction for the ray or the fins. The negated test also
    // stops on NaN.
    if (!(fSpeed >= kBombMinSpeed))
        return;
    const float3 u = m_vcVelocity * (1.0f / fSpeed);
    if (fStep != 0.0f)
        CastRay(*pActor, fSpeed, u, fStep);
    pActor->AddTorque(ComputeTorque());
    if (m_params.dwGuidance != 0)
        Guide(*pActor);
}

void CAirBomb::CastRay(CPhysActor& actor, float fSpeed, const float3& u, float fStep)
{
    // Covers this step's travel plus the margin, so that a fast bomb meets a thin obstacle before
    // passing it: 200 units per second over 0.02 s with a margin of 2.55 looks 6.55 ahead.
    const float fLength = fSpeed * fStep + m_fRayMargin;
    if (!(fLength > 0.0f))
        return;
    PhysicsAPI& physics = PhysicsAPI::Instance();
    rigid::RaycastHit hit;
    CPhysActor* pHit =
        physics.RaycastClosest(m_vcPosition, u, fLength, physics.GetCollisionMask(PhysicsAPI::GROUP_AIRBOMB), hit);
    if (!pHit || pHit == &actor)
        return;
    const ProjectileHitReport report = projectiles::MakeHitReport(*this, projectiles::kFinnedHitKind, hit, u);
    // A free body receives the bomb's whole momentum as an impulse: 250 of mass at speed 200 gives
    // 50000. The same figure is tested against the detonator. Other bodies get just the report,
    // and a hit on them is left to OnContact.
    if (projectiles::IsFreeBody(*pHit)) {
        const float3 vcImpulse = u * (fSpeed * m_pAmmo->mass);
        pHit->AddForceAtPos(vcImpulse, report.vcPoint, rigid::ForceMode::Impulse);
        if (m_bArmed && !m_bHit && Length(vcImpulse) > m_pAmmo->detonator_sensitivity && !m_bNetworkCopy)
            Detonate();
    }
    // Sent whether or not the bomb is armed or has gone off, so the body struck decides for itself
    // what the hit means.
    pHit->m_sigBulletHit.Emit(report);
}

float3 CAirBomb::ComputeTorque() const
{
    const CPhysActor* pActor = GetActor();
    // Works from the velocity StepPhysics has just stored, so the call must come after that
    // update.
    const float fSpeed = Length(m_vcVelocity);
    if (!pActor || !(fSpeed >= kBombMinSpeed))
        return {};
    const float3 vcForward = pActor->GetGlobalPoseSDK().Row(2);
    return projectiles::FinTorque(vcForward, m_vcVelocity * (1.0f / fSpeed), pActor->GetAngularVelocity());
}

void CAirBomb::Guide(CPhysActor& actor)
{
    // A live tracked object wins over the fixed course point. A course of zero length means none
    // was given, and the bomb then falls unguided.
    float3 vcAim{};
    if (const CAbstract3DObject* pTracked = m_params.pTracked.Get())
        vcAim = pTracked->GetPosition();
    else if (LengthSq(m_params.vcCourse) > 0.0f)
        vcAim = m_params.vcCourse;
    else
        return;
    const float3 d = vcAim - m_vcPosition;
    const float vy = m_vcVelocity.y;
    // Solves the fall under gravity for its time. From rest, 490.5 above the aim, the root is 98.1
    // and the time 10 s. The absolute height difference keeps the root real when the aim lies
    // above the bomb.
    float fFall = (vy + std::sqrt(std::fabs(d.y) * kBombTwiceGravity + vy * vy)) * kBombInverseGravity;
    // Happens when the bomb is level with its aim and not rising; dividing by this time would
    // fail, so the sideways speed is dropped.
    if (fFall == 0.0f) {
        actor.SetLinearVelocity(float3{0.0f, vy, 0.0f});
        return;
    }
    if (std::fabs(fFall) <= kBombMinFallTime)
        fFall = std::copysign(kBombMinFallTime, fFall);
    // Only the sideways speed is set, so that the bomb arrives as the fall ends: 300 to cover in
    // 10 s gives 30. Vertical speed stays with gravity.
    actor.SetLinearVelocity(float3{d.x / fFall, vy, d.z / fFall});
}

void CAirBomb::OnContact(const PhysContactInfo& info)
{
    (void)info;
    if (m_bNetworkCopy || !m_bArmed)
        return;
    // A delay already running, after a water entry for example, is not cut short by a later
    // contact unless the bomb is tracking.
    if (!m_bHit || IsTracking())
        Detonate();
}

void CAirBomb::OnWaterEntry(const BuoyancyResult& result)
{
    (void)result;
    const CPhysActor* pActor = GetActor();
    if (m_bNetworkCopy || !m_bArmed || !pActor)
        return;
    // The momentum the water takes from it, against the detonator; a
    // detonator of sensitivity 0 goes off at any entry.
    const float fBefore = Length(m_vcVelocity);
    // For example, a mass of 250 slowed from 200 to 180 loses 5000, which starts the delay if the
    // sensitivity is 5000 or less.
    const float fNow = Length(pActor->GetLinearVelocitySDK());
    if (pActor->GetMass() * std::fabs(fBefore - fNow) >= m_pAmmo->detonator_sensitivity || IsTracking())
        m_bHit = true;
}

void CAirBomb::OnProjectileHit(const ProjectileHitReport& report)
{
    const CPhysActor* pActor = GetActor();
    // A report whose sender is not an interactive object yields null here and is ignored, as is
    // one sent by this bomb.
    auto* pProjectile = dynamic_cast<CAbstractInteractiveObject*>(report.pProjectile);
    if (m_bNetworkCopy || !m_bArmed || !pActor || !pProjectile || pProjectile == this)
        return;
    const float fRelativeSpeed = Length(pProjectile->GetVelocity() - pActor->GetLinearVelocitySDK());
    if (!m_bHit && fRelativeSpeed * pActor->GetMass() > m_pAmmo->detonator_sensitivity)
        Detonate();
    // Being struck by the very object it tracks sets off a guided bomb, however weak the blow and
    // even while a delay is running.
    if (m_params.dwGuidance != 0 && pProjectile == m_params.pTracked.Get())
        Detonate();
}

bool CAirBomb::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    if (const CPhysActor* pActor = GetActor()) {
        float4x3 mWorld = pActor->GetGlobalPose();
        // Physics works in absolute coordinates while the scene is placed relative to the frame's
        // origin. With the local matrix at identity, the pose passed to the base is the final one.
        mWorld.SetTranslation(mWorld.Translation() - CurrentFrame().vcOrigin);
        m_mxLocal = float4x3::Identity();
        CAbstractInteractiveObject::Update(mWorld);
    }
    // The replica is updated before the clocks below, so it still sees the bomb in the frame in
    // which it explodes.
    if (m_pSyncObject)
        m_pSyncObject->UpdateFromObject();
    const float fStep = BombClock() - CurrentFrame().fPrevGameTime;
    m_fAge += fStep;
    // Hits that came earlier were ignored by the handlers, not stored, so arming does not set off
    // an old one.
    if (!m_bArmed && m_fAge > m_fArmingTime)
        m_bArmed = true;
    // The delay runs only after a hit. With a delay of 0, the first frame of positive length after
    // the hit takes it below zero and explodes the bomb.
    if (m_bHit)
        m_fDelay -= fStep;
    if (m_fDelay < 0.0f) {
        Explode();
        return false;
    }
    if (m_fAge > m_pAmmo->lifetime) {
        // At the end of its lifetime the bomb goes without an explosion, but a vessel it is still
        // tracking is broken up all the same.
        if (IsTracking())
            BreakTrackedVessel();
        return false;
    }
    return true;
}

void CAirBomb::Explode()
{
    const CPhysActor* pActor = GetActor();
    const float3 vcCentre = pActor ? pActor->GetGlobalPosition() : m_vcPosition;
    // The explosion is told its intended target; the tracked object stands in when the shot named
    // none.
    CAbstractInteractiveObject* pTarget = m_params.GetTarget();
    if (!pTarget)
        pTarget = dynamic_cast<CAbstractInteractiveObject*>(m_params.pTracked.Get());
    auto* pExplosion =
        new CExplosion(vcCentre, m_pAmmo->explosion, CExplosion::kAirBomb, m_params.dwPlayerShot, pTarget);
    pExplosion->SetRelation(m_relation);
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Air bomb '%s' explodes at (%.1f, %.1f, %.1f)",
                           m_pAmmo->name.c_str(), double(vcCentre.x), double(vcCentre.y), double(vcCentre.z));
    CWaterObject* pWater = CWaterObject::GetCurrent();
    // Without a water object the sea counts as height 0. With the sea at 1.2, a bomb at 0.5 makes
    // a splash and one at 2 shows the explosion effect; the sound below plays in both cases.
    const float fSea = pWater ? pWater->GetWaterHeight(m_vcPosition.x, m_vcPosition.z) : 0.0f;
    if (fSea > m_vcPosition.y) {
        if (pWater && !m_pAmmo->splash_effect.IsEmpty())
            pWater->PlayWaterEffect(m_pAmmo->splash_effect, float2{m_vcPosition.x, m_vcPosition.z}, nullptr, -1.0f,
                                    -1.0f, false, float3x3::Identity());
    } else if (CRootObject* pRoot = CRootObject::Current()) {
        StartObjectParticleEffect(pRoot, m_pAmmo->explosion_effect, float3{1.0f, 1.0f, 1.0f}, m_vcPosition, 1);
    }
    CAmmoTypeManager::GetInstance()->PlayClashSound(CAmmoTypeManager::kExplosion, *m_pAmmo, m_vcPosition);
}

// Only a vessel (a submarine is one) breaks up; anything else tracked is left.
void CAirBomb::BreakTrackedVessel()
{
    // The cast also gives null when the tracked object no longer exists.
    if (auto* pVessel = dynamic_cast<CNavalObject*>(m_params.pTracked.Get()))
        pVessel->Divide(true, true);
}
