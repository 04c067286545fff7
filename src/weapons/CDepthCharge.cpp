/*
 * Drops a charge into the sea as a physics body and sets it off by depth, age or a passing
 * submarine. The constructor builds mesh, trail and body and puts the charge into the scene;
 * Launch then adds what a real shot needs, the launcher, its statistics and the network replica.
 * Each Update copies the body's pose, measures the depth below the water and runs the fuses on it.
 * Detonate makes the explosions and effects once, and a false result from Update marks the charge
 * as finished.
 */
#include "weapons/CDepthCharge.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/MissionNavalStats.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/ProjectileReplicas.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

const char* const CDepthCharge::TYPEID = "CDepthCharge::TYPEID";

namespace {

// The sea's reference height; the surface explosion sits on it.
constexpr float kChargeSeaBaseLevel = 0.0f;
// A charge without a mesh: a drum 0.6 across and 0.8 long.
constexpr float3 kChargeDefaultExtents{0.6f, 0.6f, 0.8f};
constexpr float kChargeTrailMultiplier = 5.0f;
constexpr float kChargeSplashMomentum = 5.0f;
// The explosion emitter plays only this far below the base level.
constexpr float kChargeDeepEffectMargin = 2.0f;

float ChargeGameTime()
{
    return CurrentFrame().fGameTime;
}

float ChargeWaterHeightAt(float x, float z)
{
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    return pWater ? pWater->GetWaterHeight(x, z) : kChargeSeaBaseLevel;
}

// Forward axis z along the facing, x = up × z, y = z × x.
float4x3 ChargeFacingMatrix(const float3& vcPosition, const float3& vcFacing)
{
    const float3 z = Normalize(vcFacing);
    // The facing must have a length and must not be vertical, because this axis comes from its
    // cross product with up.
    const float3 x = Normalize(Cross(float3{0.0f, 1.0f, 0.0f}, z));
    const float3 y = Normalize(Cross(z, x));
    return float4x3{x, y, z, vcPosition};
}

// A uniform number in -h..h from the C generator.
float ChargeSpread(float h)
{
    const float u = static_cast<float>(os::Random::Next()) / static_cast<float>(os::Random::kMax);
    return (2.0f * u - 1.0f) * h;
}

// The parameter t is not clamped, so a point beyond a or b is measured to the extended line. For a
// = (0, 0, -5), b = (0, 0, 5) and p = (0, 3, 12), t is 1.7, the foot is (0, 0, 12) and the result
// 9. When a and b coincide, the distance to a is used.
float ChargeSquaredDistanceToLine(const float3& p, const float3& a, const float3& b)
{
    const float3 d = b - a;
    const float fLengthSq = LengthSq(d);
    if (!(fLengthSq > 0.0f))
        return LengthSq(p - a);
    const float t = Dot(p - a, d) / fLengthSq;
    return LengthSq(p - (a + d * t));
}

} // namespace

// The order of the steps matters: the trail hangs on the mesh and the body is measured from it, so
// the mesh comes first, and SetUpActor reads both m_vcMassOffset and m_mxLocal. The ammo record is
// kept by address and must outlive the charge.
CDepthCharge::CDepthCharge(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
                           const float3& vcVelocity, const float3& vcAngularVelocity, float fSetDepth,
                           float fLaunchTime, const CAmmoTypeManager::AMMO_PARAMS& params, const NetShotRecord& shot)
    : CAbstractInteractiveObject(kCollisionGroup)
    , m_pAmmo(&ammo)
    , m_params(params)
    , m_fLaunchTime(fLaunchTime)
    , m_fSetDepth(fSetDepth)
    , m_shot(shot)
{
    SetName("DepthCharge");
    m_pTypeId = TYPEID;
    m_found.reserve(1);
    if (CSceneObject* pShared = CAmmoTypeManager::GetInstance()->GetAmmoMesh(ammo.name)) {
        m_pMesh = new CGameObject(GetSceneObject(pShared->m_sName.c_str()));
        AttachChild(m_pMesh);
    }
    StartTrail();
    const AABB box = CreateBody();
    const float3 e = box.m_vcMax - box.m_vcMin;
    // The centre of mass moves by up to 5 percent of each extent, at most 0.03, 0.03 and 0.04 for
    // the default drum, so charges thrown alike do not all move alike.
    const float fX = ChargeSpread(0.05f * e.x);
    const float fY = ChargeSpread(0.05f * e.y);
    m_vcMassOffset = float3{fX, fY, ChargeSpread(0.05f * e.z)};
    m_mxLocal = ChargeFacingMatrix(vcPosition, vcFacing);
    SetUpActor(vcVelocity, vcAngularVelocity);
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
}

CDepthCharge::~CDepthCharge()
{
    // The replica reads the body for its destruction: it goes first.
    m_pSyncObject.reset();
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this);
    // Without this the launcher's release signal could still call ClearLauncher on a deleted
    // charge.
    m_launcherConnection.disconnect();
}

void CDepthCharge::StartTrail()
{
    CRootObject* pRoot = CRootObject::Current();
    if (m_pAmmo->tail_effect.IsEmpty() || !pRoot)
        return;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(m_pAmmo->tail_effect);
    m_pTrail = pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
    if (!m_pTrail)
        return;
    // Hung on the mesh, or on the charge itself when it has none, so that the trail follows the
    // sinking body.
    if (m_pMesh)
        m_pMesh->AttachChild(m_pTrail);
    else
        AttachChild(m_pTrail);
    m_pTrail->Start(ChargeGameTime(), CParticleEmitter::kEndless, false);
    m_pTrail->m_fNumberMultiplier = kChargeTrailMultiplier;
}

AABB CDepthCharge::CreateBody()
{
    AABB box;
    box.m_vcMin = kChargeDefaultExtents * -0.5f;
    box.m_vcMax = kChargeDefaultExtents * 0.5f;
    if (m_pMesh) {
        AABB mesh;
        m_pMesh->GetLocalBounds(mesh);
        // Bounds that are infinite or have no size are refused, and the default drum stays.
        const float3 vcSize = mesh.m_vcMax - mesh.m_vcMin;
        if (std::isfinite(LengthSq(vcSize)) && LengthSq(vcSize) > 0.0f)
            box = mesh;
    }
    const float3 vcSize = box.m_vcMax - box.m_vcMin;
    float e[3] = {vcSize.x, vcSize.y, vcSize.z};
    std::sort(e, e + 3, [](float l, float r) { return l > r; });
    CPhysActor* pActor = m_physModel->AddActor(false);
    // The capsule lies along the charge's forward axis.
    const float4x3 mAxis{float3{1.0f, 0.0f, 0.0f}, float3{0.0f, 0.0f, -1.0f}, float3{0.0f, 1.0f, 0.0f}, float3{}};
    // With the extents sorted from the largest down, the radius is half the mean of the two
    // smaller ones. The default drum gives (0.6 + 0.6) * 0.25 = 0.3 and a height of 0.75 * 0.8 =
    // 0.6.
    if (CPhysShape* pShape = pActor->CreateCapsuleShape(mAxis, (e[1] + e[2]) * 0.25f, 0.75f * e[0])) {
        pShape->m_bFloating = true;
        pShape->CreateWaterMesh();
    }
    // This is the box's whole diagonal, not half of it: about 1.17 for the default drum.
    m_fBoundingRadius = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    m_cameraDistance = 3.0f * m_fBoundingRadius;
    return box;
}

void CDepthCharge::SetUpActor(const float3& vcVelocity, const float3& vcAngularVelocity)
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    pActor->SetCollisionGroup(kCollisionGroup);
    // An immovable body gets neither the shifted centre of mass nor the launch velocities.
    const bool bMoving = !pActor->IsImmovable();
    // The mass first: recomputing it from the shapes would move the centre
    // of mass back to theirs.
    pActor->UpdateMassFromShapes(0.0f, m_pAmmo->mass);
    if (bMoving)
        pActor->SetCMassOffsetLocalPosition(m_vcMassOffset);
    pActor->SetGlobalPose(m_mxLocal);
    pActor->SetResponse(true);
    pActor->SetShapeWaterK(float3{10.0f, 30.0f, 10.0f});
    pActor->SetLinearDamping(0.5f);
    if (bMoving) {
        pActor->SetLinearVelocity(vcVelocity);
        pActor->SetAngularVelocity(vcAngularVelocity);
    }
}

CPhysActor* CDepthCharge::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// Returns null without an ammo type. The set depth of -1 switches off that fuse, since Update asks
// for a value above 0; the charge then goes off by its ammo's deepness, its lifetime or a
// submarine. The launch course serves as the angular velocity. The replica is made last, when the
// copy flag and launcher are already in place.
CDepthCharge* CDepthCharge::Launch(const ProjectileLaunch& launch)
{
    if (!launch.pAmmo)
        return nullptr;
    auto* pCharge = new CDepthCharge(*launch.pAmmo, launch.vcPosition, launch.vcFacing, launch.vcVelocity,
                                     launch.vcCourse, -1.0f, launch.fTime, launch.params, launch.shot);
    pCharge->SetNetworkCopy(launch.bNetworkCopy);
    pCharge->SetLauncher(launch.pShooter);
    // Thrown from inside the hull's box: the thrower's own hull lets it go.
    CPhysModel* pModel = launch.pShooter ? launch.pShooter->GetPhysModel() : nullptr;
    if (CPhysActor* pShooterActor = pModel ? pModel->GetActor(0) : nullptr)
        PhysicsAPI::Instance().IgnorePair(pCharge->GetActor(), pShooterActor);
    pCharge->AttachSyncObject(ProjectileReplicas::Get().CreateChargeReplica(*pCharge));
    return pCharge;
}

// Each call with a ship or submarine that has a statistics record counts one more shot, so it
// belongs to a launch and must not be repeated for the same charge. The old connection goes first,
// leaving the charge tied to one launcher at most. Null only clears the launcher and the record.
void CDepthCharge::SetLauncher(CAbstractInteractiveObject* pLauncher)
{
    m_launcherConnection.disconnect();
    m_pLauncher.Reset(pLauncher);
    m_pLauncherStats = nullptr;
    if (!pLauncher)
        return;
    m_launcherConnection = pLauncher->signalRelease.connect(sigc::mem_fun(*this, &CDepthCharge::ClearLauncher));
    const TypeId pKind = pLauncher->GetTypeId();
    auto* pVessel = dynamic_cast<CNavalObject*>(pLauncher);
    if (!pVessel || (pKind != WorldTypeIds::kNaval && pKind != WorldTypeIds::kSubmarine))
        return;
    if (CMissionNavalStats* pStats = pVessel->GetStatsRecord()) {
        if (WEAPON_CATEGORY_MINES < pStats->bulletsTotal.GetSize())
            ++pStats->bulletsTotal[WEAPON_CATEGORY_MINES];
        pVessel->UpdateMissionStats();
        m_pLauncherStats = pStats;
    }
}

// Runs when the launcher is released. The statistics record is kept, so a later explosion is still
// given it.
void CDepthCharge::ClearLauncher()
{
    m_pLauncher.Reset();
}

CAbstractInteractiveObject* CDepthCharge::GetLauncher() const
{
    // The cast holds because SetLauncher stores nothing but interactive objects here.
    return static_cast<CAbstractInteractiveObject*>(m_pLauncher.Get());
}

// Positive below the surface: with the water at 0.4 and the charge at -12 the depth is 12.4. In
// the air it is negative.
float CDepthCharge::GetDepth() const
{
    const float3 p = GetPosition();
    return ChargeWaterHeightAt(p.x, p.z) - p.y;
}

// Takes ownership: a replica attached earlier is destroyed.
void CDepthCharge::AttachSyncObject(IProjectileSyncObject* pSync)
{
    m_pSyncObject.reset(pSync);
}

bool CDepthCharge::Update(const float4x3& mParentWorld)
{
    const float fStep = CurrentFrame().fStep;
    // The pose is fetched first, so that the replica and the depth below work with this step's
    // position.
    if (const CPhysActor* pActor = GetActor())
        m_mxLocal = pActor->GetGlobalPose();
    if (m_pSyncObject)
        m_pSyncObject->UpdateFromObject();
    bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    m_fAge += fStep;
    const float d = GetDepth();
    if (UpdateProximity(d))
        bResult = false;
    if (!m_bNetworkCopy) {
        // With a set depth of 30 the charge goes off at 30.5; a value of 0 or less never triggers
        // this test.
        const bool bSetDepth = m_fSetDepth > 0.0f && m_fSetDepth < d;
        if (bSetDepth || d > m_pAmmo->deepness || m_fAge > m_pAmmo->lifetime) {
            Detonate(d);
            bResult = false;
        }
    }
    // Set off by the network's word: it is gone as well.
    if (m_bDetonated)
        bResult = false;
    UpdateSplash(d);
    return bResult;
}

// Works in two stages. Deeper than kArmingDepth, a submarine whose axis line passes closer than
// the outer explosion radius arms the fuse; from the next update on, the charge goes off once the
// submarine lies behind its motion or is no longer found. An outer radius of 15 searches a box
// reaching 30 each way. A radius of 0 searches with the default reach but cannot arm, as no
// squared distance is below 0.
bool CDepthCharge::UpdateProximity(float fDepth)
{
    const float fReach = m_pAmmo->explosion_max_radius;
    const float R = fReach > 0.0f ? 2.0f * fReach : kDefaultSearch;
    const float3 p = GetPosition();
    const float3 vcHalf{R, R, R};
    m_found.clear();
    CollectObjectsInBox(WorldTypeIds::kSubmarine, p - vcHalf, p + vcHalf, m_found, 1);
    const CAbstractInteractiveObject* pSubmarine = m_found.empty() ? nullptr : m_found.front();
    if (m_bProximityArmed) {
        if (pSubmarine && Dot(pSubmarine->GetPosition() - p, m_velocity) >= 0.0f)
            return false;
        Detonate(fDepth);
        return true;
    }
    if (!pSubmarine || !(fDepth > kArmingDepth))
        return false;
    const float3 vcAxis = pSubmarine->GetDirection() * pSubmarine->GetBoundingRadius();
    const float3 c = pSubmarine->GetPosition();
    if (!(ChargeSquaredDistanceToLine(p, c - vcAxis, c + vcAxis) < fReach * fReach))
        return false;
    // A submarine's charge spares the boats of its own side.
    const CAbstractInteractiveObject* pLauncher = GetLauncher();
    if (pLauncher && pLauncher->GetTypeId() == WorldTypeIds::kSubmarine &&
        pLauncher->GetRelation() == pSubmarine->GetRelation())
        return false;
    m_bProximityArmed = true;
    return false;
}

// A splash needs a change of sign in the depth, such as -0.2 to 0.3, and a jolt: a mass of 150
// whose velocity changes by 0.1 gives 15, above the limit of 5. Crossing upwards counts too. Depth
// and velocity are stored last, for the next step's comparison.
void CDepthCharge::UpdateSplash(float fDepth)
{
    const CPhysActor* pActor = GetActor();
    const float3 v = pActor ? pActor->GetLinearVelocity() : float3{};
    CRootObject* pRoot = CRootObject::Current();
    if (!m_pAmmo->splash_effect.IsEmpty() && pRoot && Length(m_vcPrevVelocity - v) * m_pAmmo->mass > kChargeSplashMomentum &&
        m_fPrevDepth * fDepth < 0.0f)
        StartObjectParticleEffect(pRoot, m_pAmmo->splash_effect, float3{1.0f, 1.0f, 1.0f}, GetPosition(), 1);
    m_fPrevDepth = fDepth;
    m_vcPrevVelocity = v;
}

// Does nothing at or above the surface, so a charge whose lifetime runs out in the air disappears
// without an explosion.
void CDepthCharge::Detonate(float fDepth)
{
    // One detonation per charge: the proximity and the depth fuse may both
    // hold in one update, and the replica may call again.
    if (m_bNetworkCopy || m_bDetonated || !(fDepth > 0.0f))
        return;
    m_bDetonated = true;
    if (m_pTrail)
        m_pTrail->Stop();
    const float3 p = GetPosition();
    MakeExplosions(p);
    PlayDetonationEffects(p, fDepth);
}

// An ammo type with a maximum impact makes two explosions, one at the charge and a smaller one on
// the surface above it: radii of 10 and 30 below give 5 and 10 at the surface. Otherwise a
// positive explosion value makes a single one, and with neither there is none. The launcher may be
// null by now.
void CDepthCharge::MakeExplosions(const float3& p)
{
    const CAmmoTypeManager::AMMO_TTX& ammo = *m_pAmmo;
    CAbstractInteractiveObject* pTarget = m_params.GetTarget();
    const auto configure = [&](CExplosion* pExplosion) {
        pExplosion->SetRelation(m_relation);
        pExplosion->SetAttacker(GetLauncher());
        pExplosion->SetStatsRecord(m_pLauncherStats);
    };
    if (ammo.explosion_max_impact > 0.0f) {
        auto* pUnder = new CExplosion(p, ammo.explosion_min_radius, ammo.explosion_max_radius, ammo.explosion_max_impact,
                                      CExplosion::kDepthCharge, m_params.dwPlayerShot, pTarget);
        pUnder->SetUnderwater(true);
        configure(pUnder);
        auto* pSurface = new CExplosion(float3{p.x, kChargeSeaBaseLevel, p.z}, 0.5f * ammo.explosion_min_radius,
                                        ammo.explosion_min_radius, ammo.surface_explosion_max_impact,
                                        CExplosion::kDepthCharge, m_params.dwPlayerShot, pTarget);
        configure(pSurface);
    } else if (ammo.explosion > 0.0f) {
        configure(new CExplosion(p, ammo.explosion, CExplosion::kDepthCharge, m_params.dwPlayerShot, pTarget));
    }
}

// Surface effects play at any depth that detonates, while the emitter at the charge needs more
// than 2: at 1.5 only the surface shows.
void CDepthCharge::PlayDetonationEffects(const float3& p, float fDepth)
{
    const CAmmoTypeManager::AMMO_TTX& ammo = *m_pAmmo;
    const float3 vcSurface{p.x, kChargeSeaBaseLevel, p.z};
    if (CWaterObject* pWater = CWaterObject::GetCurrent(); pWater && !ammo.water_effect.IsEmpty())
        pWater->PlayWaterEffect(ammo.water_effect, float2{p.x, p.z}, nullptr, -1.0f, -1.0f, false,
                                float3x3::Identity());
    if (CRootObject* pRoot = CRootObject::Current()) {
        const float3 vcOne{1.0f, 1.0f, 1.0f};
        if (!ammo.water_particle_effect.IsEmpty())
            StartObjectParticleEffect(pRoot, ammo.water_particle_effect, vcOne, vcSurface, 1);
        if (!ammo.explosion_effect.IsEmpty() && fDepth > kChargeSeaBaseLevel + kChargeDeepEffectMargin)
            StartObjectParticleEffect(pRoot, ammo.explosion_effect, vcOne, p, 1);
    }
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    pManager->PlayClashSound(CAmmoTypeManager::kExplosion, ammo, p);
    pManager->PlayClashSound(CAmmoTypeManager::kSplash, ammo, vcSurface);
}

// Goes straight to the constructor and not through Launch, so this charge has no launcher, no
// statistics and no replica. From an eye at (0, 20, 0) looking along (0, 0, 1) it starts at (0,
// 15, 10) with a speed of 20. Returns null without a camera or scene root.
CDepthCharge* SpawnDepthChargeAtCamera()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera || !CRootObject::Current())
        return nullptr;
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    if (!pManager->IsLoaded())
        pManager->Load();
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType("Elco_DepthCharge");
    const CAmmoTypeManager::AMMO_PARAMS params;
    const float3 f = pCamera->GetLookVector();
    const float3 vcPosition = pCamera->GetEyePosition() + f * 10.0f - float3{0.0f, 5.0f, 0.0f};
    return new CDepthCharge(ammo, vcPosition, f, f * 20.0f, f, -1.0f, ChargeGameTime(), params);
}
