/*
 * Flies a rocket from launch to explosion. The constructor builds the mesh, the body and the
 * bubble trail and hangs the rocket on the scene root. From then on two paths share its state:
 * StepPhysics, run before a physics step, drives the motor, the fins and the ray ahead, while
 * Update, run per frame, copies the body's pose, ages the fuse and burns fuel. Strikes found in
 * physics merely set m_bHit, and the next Update turns that flag into Explode and a false result.
 */
#include "weapons/CRocket.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "physics/PhysActor.h"
#include "physics/PhysDebugBuffer.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Descs.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ProjectileFlight.h"
#include "weapons/ProjectileReplicas.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <cmath>

const char CRocket::TYPEID[] = "CRocket::TYPEID";

namespace {

// The sea's reference height: below it a rocket is under water.
constexpr float kRocketSeaLevel = 0.0f;
// The extents of a rocket without a mesh.
constexpr float3 kRocketExtents{0.2f, 0.2f, 1.5f};
// Below this speed the flight direction is undefined, so StepPhysics and ComputeTorque test
// against it before they divide by the speed.
constexpr float kRocketMinSpeed = 0.000001f;
constexpr uint32_t kRocketLineColour = 0xFF8000u;

float RocketClock()
{
    return CurrentFrame().fGameTime;
}

} // namespace

// The order of the steps matters: CreateBody measures the mesh, PlaceBody needs the actor and its
// capsule, and StartTrail hangs the emitter on the mesh. The ammo record is kept by address and
// read throughout the flight, so it must outlive the rocket. Without a mesh for the ammo m_pMesh
// stays null and the later steps fall back on the rocket itself.
CRocket::CRocket(const float3& vcVelocity, const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition,
                 const float3& vcFacing, float fLaunchValue, const CAmmoTypeManager::AMMO_PARAMS& params,
                 const NetShotRecord& shot)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_AIRBOMB)
    , m_fLaunchValue(fLaunchValue)
    , m_fFuel(ammo.fuel)
    , m_vcVelocity(vcVelocity)
    , m_vcLaunchDirection(vcFacing)
    , m_vcLaunchPosition(vcPosition)
    , m_fArmingTime(ammo.detonator_activation_time)
    , m_pAmmo(&ammo)
    , m_params(params)
    , m_shot(shot)
{
    SetName("Rocket");
    m_pTypeId = TYPEID;
    if (CSceneObject* pShared = CAmmoTypeManager::GetInstance()->GetAmmoMesh(ammo.name)) {
        m_pMesh = new CGameObject(GetSceneObject(pShared->m_sName.c_str()));
        AttachChild(m_pMesh);
    }
    CreateBody();
    m_mxLocal = projectiles::FacingMatrix(vcPosition, vcFacing);
    m_vcPosition = vcPosition;
    PlaceBody(m_mxLocal, vcVelocity);
    StartTrail();
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
}

CRocket::~CRocket()
{
    // The replica reads the body for its destruction: it goes first.
    m_pSyncObject.reset();
    // A launcher that outlives the rocket must not keep a slot that calls into it.
    m_launcherConnection.disconnect();
}

void CRocket::CreateBody()
{
    float3 vcSize = kRocketExtents;
    if (m_pMesh) {
        AABB box;
        m_pMesh->GetLocalBounds(box);
        const float3 vcMeshSize = box.m_vcMax - box.m_vcMin;
        // A mesh whose box has no size, or an infinite or NaN one, would give a useless capsule;
        // the default extents stay in that case.
        if (std::isfinite(LengthSq(vcMeshSize)) && LengthSq(vcMeshSize) > 0.0f)
            vcSize = vcMeshSize;
    }
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    projectiles::SortedExtents(vcSize, a, b, c);
    CPhysActor* pActor = m_physModel->AddActor(false);
    // Its ray finds what it strikes; the body itself flies as a bullet does.
    pActor->SetCollisionGroup(PhysicsAPI::GROUP_BULLET);
    // The rows are the shape's axes in the body's frame: its y axis falls on the body's -z. The
    // shape's y axis thus lies along the line on which the motor pushes and which ComputeTorque
    // takes as forward.
    const float4x3 mAxis{float3{1.0f, 0.0f, 0.0f}, float3{0.0f, 0.0f, -1.0f}, float3{0.0f, 1.0f, 0.0f}, float3{}};
    // The radius is half the diagonal of the cross-section, so the capsule wraps the box's
    // corners. With a = 1.5 and b = c = 0.2 it is about 0.14, the bounding radius (the full
    // diagonal of the box) about 1.53 and the ray margin about 2.29.
    pActor->CreateCapsuleShape(mAxis, std::sqrt(b * b + c * c) * 0.5f, a);
    m_fBoundingRadius = std::sqrt(a * a + b * b + c * c);
    m_cameraDistance = 3.0f * m_fBoundingRadius;
    m_fRayMargin = 1.5f * m_fBoundingRadius;
}

// Connects the physics handlers and gives the body its mass, pose and launch speed. It is meant to
// run once per rocket, since a second call would connect the handlers again and double the motor's
// force.
void CRocket::PlaceBody(const float4x3& mPose, const float3& vcVelocity)
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    pActor->m_sigPreStep.connect(sigc::mem_fun(*this, &CRocket::StepPhysics));
    pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CRocket::OnProjectileHit));
    pActor->UpdateMassFromShapes(0.0f, m_pAmmo->mass);
    pActor->SetGlobalPose(mPose);
    pActor->SetShapeWaterK(float3{10.0f, 30.0f, 10.0f});
    pActor->SetLinearDamping(0.0f);
    if (!pActor->IsImmovable())
        pActor->SetLinearVelocity(vcVelocity);
}

// An ammo type without an emitter name, a missing scene root or an unknown effect leaves m_pTrail
// null, and the rocket flies without a trail.
void CRocket::StartTrail()
{
    CRootObject* pRoot = CRootObject::Current();
    if (m_pAmmo->bubbles_emitter.IsEmpty() || !pRoot)
        return;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(m_pAmmo->bubbles_emitter);
    m_pTrail = pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
    if (!m_pTrail)
        return;
    if (m_pMesh)
        m_pMesh->AttachChildToLocator(m_pTrail, m_pAmmo->bubbles_emitter_locator);
    else
        AttachChild(m_pTrail);
    m_pTrail->Start(RocketClock(), -1, false);
}

CPhysActor* CRocket::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

void CRocket::SetLauncher(CAbstractInteractiveObject* pLauncher)
{
    // The old connection goes first: otherwise the release of a former launcher would clear the
    // new one.
    m_launcherConnection.disconnect();
    m_pLauncher.Reset(pLauncher);
    if (pLauncher)
        m_launcherConnection = pLauncher->signalRelease.connect(sigc::mem_fun(*this, &CRocket::ClearLauncher));
}

CAbstractInteractiveObject* CRocket::GetLauncher() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pLauncher.Get());
}

// Runs when the launcher is released; from then on GetLauncher returns null and a later explosion
// has no attacker.
void CRocket::ClearLauncher()
{
    m_pLauncher.Reset();
}

// Takes position and velocity from the body first, because CastRay, ComputeTorque and the debug
// line work from these copies.
void CRocket::StepPhysics(CPhysActor* pActor, float fStep)
{
    if (!pActor)
        return;
    m_vcPosition = pActor->GetGlobalPoseSDK().Translation();
    m_vcVelocity = pActor->GetLinearVelocitySDK();
    const float fSpeed = Length(m_vcVelocity);
    // A rocket at rest has no flight path: no ray and no fin torque.
    const bool bMoving = fSpeed >= kRocketMinSpeed;
    const float3 u = bMoving ? m_vcVelocity * (1.0f / fSpeed) : float3{};
    // The motor comes before the test for movement, so a rocket at rest can still get going. The
    // force is acceleration times mass, which makes the gain in speed independent of the mass.
    // Fuel falls in Update, not here, so the steps between two updates see the same amount.
    if (m_fFuel > 0.0f && GetVelocityLength() < kMaxMotorSpeed)
        pActor->AddLocalForce(float3{0.0f, 0.0f, m_pAmmo->acceleration * m_pAmmo->mass});
    if (!bMoving)
        return;
    if (!pActor->IsImmovable()) {
        const float3 vcTorque = ComputeTorque();
        if (std::isfinite(LengthSq(vcTorque)))
            pActor->AddTorque(vcTorque);
    }
    if (fStep != 0.0f)
        CastRay(*pActor, fSpeed, u, fStep);
}

void CRocket::CastRay(CPhysActor& actor, float fSpeed, const float3& u, float fStep)
{
    // The ray covers the distance of this step plus the margin, so a fast rocket cannot jump over
    // a thin obstacle. At 300 units per second and a step of 0.02 that is 6 plus the margin. The
    // negated test below also turns away a NaN length.
    const float fLength = fSpeed * fStep + m_fRayMargin;
    if (!(fLength > 0.0f))
        return;
    PhysicsAPI& physics = PhysicsAPI::Instance();
    rigid::RaycastHit hit;
    CPhysActor* pHit =
        physics.RaycastClosest(m_vcPosition, u, fLength, physics.GetCollisionMask(PhysicsAPI::GROUP_BULLET), hit);
    if (!pHit || pHit == &actor)
        return;
    const ProjectileHitReport report = projectiles::MakeHitReport(*this, projectiles::kFinnedHitKind, hit, u);
    const float3 vcImpulse = u * (fSpeed * m_pAmmo->mass);
    // The fuse compares the rocket's momentum with the detonator's threshold: a mass of 50 at
    // speed 200 gives 10000. This is the one place that records the struck group, from which
    // Explode picks its effect. The push and the report below go out even when the fuse does not
    // fire.
    if (m_bArmed && !m_bHit && Length(vcImpulse) > m_pAmmo->detonator_sensitivity && !m_bNetworkCopy) {
        m_bHit = true;
        m_nHitGroup = pHit->GetCollisionGroup();
    }
    if (projectiles::IsFreeBody(*pHit))
        pHit->AddForceAtPos(vcImpulse, report.vcPoint, rigid::ForceMode::Impulse);
    // If the struck body is another rocket, this signal reaches its OnProjectileHit.
    pHit->m_sigBulletHit.Emit(report);
}

float3 CRocket::ComputeTorque() const
{
    const CPhysActor* pActor = GetActor();
    const float fSpeed = Length(m_vcVelocity);
    if (!pActor || !(fSpeed >= kRocketMinSpeed))
        return {};
    const float3 vcForward = pActor->GetGlobalPoseSDK().Row(2);
    return projectiles::FinTorque(vcForward, m_vcVelocity * (1.0f / fSpeed), pActor->GetAngularVelocity());
}

// Another projectile's strike can set off this rocket. The measure is the relative speed times
// this rocket's own mass: at speed 200, a projectile coming head-on at 800 counts as 1000, one
// from behind as 600.
void CRocket::OnProjectileHit(const ProjectileHitReport& report)
{
    if (!m_bArmed || m_bHit || m_bNetworkCopy)
        return;
    const CPhysActor* pActor = GetActor();
    auto* pProjectile = dynamic_cast<CAbstractInteractiveObject*>(report.pProjectile);
    if (!pActor || !pProjectile || pProjectile == this)
        return;
    const float fRelativeSpeed = Length(pProjectile->GetVelocity() - pActor->GetLinearVelocitySDK());
    if (fRelativeSpeed * pActor->GetMass() > m_pAmmo->detonator_sensitivity)
        m_bHit = true;
}

void CRocket::AttachSyncObject(IProjectileSyncObject* pSync)
{
    m_pSyncObject.reset(pSync);
}

// The pose is copied from the body before the replica and the base class run, so both see this
// frame's place. A false result ends the rocket.
bool CRocket::Update(const float4x3& mParentWorld)
{
    const float fStep = CurrentFrame().fStep;
    if (const CPhysActor* pActor = GetActor())
        m_mxLocal = pActor->GetGlobalPose();
    if (m_pSyncObject)
        m_pSyncObject->UpdateFromObject();
    bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    PhysicsAPI& physics = PhysicsAPI::Instance();
    if (physics.IsDebugDraw() && physics.GetDebugBuffer())
        physics.GetDebugBuffer()->m_Lines.Add(
            PhysDebugBuffer::Line{m_vcPosition, m_vcPosition + m_vcVelocity * fStep, kRocketLineColour});
    // Age and fuel run on game time: a frame from 12.50 to 12.52 adds 0.02. A rocket that outlives
    // its lifetime without a hit ends without an explosion.
    const float fAge = RocketClock() - CurrentFrame().fPrevGameTime;
    m_fAge += fAge;
    if (m_fAge > m_pAmmo->lifetime)
        bResult = false;
    if (!m_bArmed && m_fAge > m_fArmingTime)
        m_bArmed = true;
    // The fuel may drop below zero, so it is tested with <= 0. A store of 2 at a consumption of
    // 0.5 lasts 4 seconds.
    m_fFuel -= m_pAmmo->fuel_consumption * fAge;
    if (m_fFuel <= 0.0f && m_pTrail && m_pTrail->IsActive())
        m_pTrail->Stop();
    const bool bUnderWater = GetPosition().y < kRocketSeaLevel;
    // Crossing the surface counts, not being below it. The flag starts false, so a rocket launched
    // under water goes off at its first update.
    if (!m_bUnderWater && bUnderWater)
        m_bHit = true;
    // Must be stored before Explode, which chooses between blast and splash by it.
    m_bUnderWater = bUnderWater;
    // m_bHit is not cleared again, so the false result has to stop the updates; another one would
    // explode a second time.
    if (m_bHit) {
        bResult = false;
        Explode();
    }
    if (m_fAge <= m_pAmmo->lifetime)
        signalFlight.emit(m_vcLaunchDirection.y, Length(GetPosition() - m_vcLaunchPosition));
    return bResult;
}

void CRocket::Explode()
{
    const CPhysActor* pActor = GetActor();
    const float3 vcPosition = pActor ? pActor->GetGlobalPosition() : GetPosition();
    CAbstractInteractiveObject* pTarget = m_params.GetTarget();
    // Without a chosen target the tracked object is credited, if it is an interactive one;
    // otherwise the explosion gets null.
    if (!pTarget)
        pTarget = dynamic_cast<CAbstractInteractiveObject*>(m_params.pTracked.Get());
    auto* pExplosion = new CExplosion(vcPosition, m_pAmmo->explosion, CExplosion::kRocket, m_params.dwPlayerShot, pTarget);
    pExplosion->SetRelation(m_relation);
    pExplosion->SetAttacker(GetLauncher());
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Rocket '%s' explodes at (%.1f, %.1f, %.1f)%s",
                           m_pAmmo->name.c_str(), double(vcPosition.x), double(vcPosition.y), double(vcPosition.z),
                           m_bUnderWater ? " under water" : "");
    CAmmoTypeManager& manager = *CAmmoTypeManager::GetInstance();
    // Above water a recorded land hit replaces the ammo's own effect with the ground explosion;
    // under water a splash and its sound take the effect's place. The explosion sound at the end
    // plays in both cases.
    if (!m_bUnderWater) {
        const StringA sEffect = m_nHitGroup == PhysicsAPI::GROUP_LAND ? StringA(kGroundExplosion)
                                                                        : m_pAmmo->explosion_effect;
        if (CRootObject* pRoot = CRootObject::Current())
            StartObjectParticleEffect(pRoot, sEffect, float3{1.0f, 1.0f, 1.0f}, vcPosition, 1);
    } else {
        if (CWaterObject* pWater = CWaterObject::GetCurrent(); pWater && !m_pAmmo->splash_effect.IsEmpty())
            pWater->PlayWaterEffect(m_pAmmo->splash_effect, float2{vcPosition.x, vcPosition.z}, nullptr, -1.0f, -1.0f,
                                    false, float3x3::Identity());
        manager.PlayClashSound(CAmmoTypeManager::kSplash, *m_pAmmo, vcPosition);
    }
    manager.PlayClashSound(CAmmoTypeManager::kExplosion, *m_pAmmo, vcPosition);
}

CRocket* SpawnRocketAtCamera()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera || !CRootObject::Current())
        return nullptr;
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    if (!pManager->IsLoaded())
        pManager->Load();
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType("Kate_Rocket");
    const CAmmoTypeManager::AMMO_PARAMS params;
    const float3 f = pCamera->GetLookVector();
    // Starts 10 units ahead of the eye and 5 below it: from an eye at (0, 20, 0) looking along +z
    // the rocket starts at (0, 15, 10) with velocity (0, 0, 20). The constructor hangs it on the
    // scene root.
    const float3 vcPosition = pCamera->GetEyePosition() + f * 10.0f - float3{0.0f, 5.0f, 0.0f};
    return new CRocket(f * 20.0f, ammo, vcPosition, f, -1.0f, params);
}
