/*
 * Builds a floating mine as one physics sphere, keeps it afloat, and turns strikes, nearby
 * explosions and bullets into flooding or detonation. CreateDriftMine checks the arguments and
 * finds the ammunition type, then the constructor makes the body, the cubes and the actor, in that
 * order, because each needs the radius or mass found before it. The physics signals run
 * ApplyBuoyancy, OnContact and OnBulletHit, which push the actor and change only the detonation
 * flag and the hit points. Update later picks up the pose, adds the flooding water and calls
 * Detonate. A false result from Update means that the mine is finished.
 */
#include "weapons/CDriftMine.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ProjectileReplicas.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

const char* const CDriftMine::TYPEID = "CDriftMine::TYPEID";

namespace {

constexpr const char* kMineMineLog = "OBJECTS\\WEAPONS\\DriftMine";
// A mine without a mesh: a sphere of radius 0.5.
constexpr float kMineDefaultRadius = 0.5f;
// Applied as a density to the volume of the whole sphere, so a radius of 0.5 (volume 0.5236) gives
// a flooding mass of about 628.
constexpr float kMineFloodingFactor = 1.2f;
// The square of a speed of 5, compared with a squared length to spare the root.
constexpr float kMineSplashSpeedSq = 25.0f;
constexpr float kMinePi = 3.14159265f;
// The creator keeps mines inside the world and their motion sane.
constexpr float kMineWorldLimit = 1.0e6f;
constexpr float kMineSpeedLimit = 1.0e4f;
constexpr float kMineDensityLimit = 100.0f;

// Without water the sea lies at height 0, the same fallback as in ApplyBuoyancy.
float MineWaterHeightAt(float x, float z)
{
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    return pWater ? pWater->GetWaterHeight(x, z) : 0.0f;
}

// Builds a right-handed frame with z along the facing and y as near to world up as it allows. A
// zero facing takes +z. For a facing straight up or down the cross product with up vanishes, so x
// is set to the world's x axis instead of normalizing a zero vector.
float4x3 MineFacingMatrix(const float3& vcPosition, const float3& vcFacing)
{
    const float3 z = LengthSq(vcFacing) > 0.0f ? Normalize(vcFacing) : float3{0.0f, 0.0f, 1.0f};
    float3 x = Cross(float3{0.0f, 1.0f, 0.0f}, z);
    x = LengthSq(x) > 0.0f ? Normalize(x) : float3{1.0f, 0.0f, 0.0f};
    const float3 y = Normalize(Cross(z, x));
    return float4x3{x, y, z, vcPosition};
}

// Tests each component, not the length. The finite checks come first and also refuse NaN and
// infinity.
bool MineWithin(const float3& v, float fLimit)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= fLimit &&
           std::fabs(v.y) <= fLimit && std::fabs(v.z) <= fLimit;
}

} // namespace

// Keeps the address of the ammunition type, not a copy, so the type must outlive the mine.
CDriftMine::CDriftMine(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
                       const float3& vcVelocity, const float3& vcAngularVelocity, float fDensity, float fHitPoints,
                       float fUserValue)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_MINE)
    , m_pAmmo(&ammo)
    , m_fDensity(fDensity)
    , m_fUserValue(fUserValue)
{
    SetName("DriftMine");
    m_pTypeId = TYPEID;
    // The negated comparison also catches NaN, which would otherwise spread into the mass and from
    // there into the actor.
    if (!(m_fDensity > 0.0f) || !std::isfinite(m_fDensity)) {
        Logger::Instance().Log(Logger::Error, kMineMineLog, __LINE__, "Drift mine density %g refused; %g taken",
                               double(fDensity), double(kDefaultDensity));
        m_fDensity = kDefaultDensity;
    }
    if (CSceneObject* pShared = CAmmoTypeManager::GetInstance()->GetAmmoMesh(ammo.name)) {
        m_pMesh = new CGameObject(GetSceneObject(pShared->m_sName.c_str()));
        AttachChild(m_pMesh);
    }
    // Hit points that are not finite become 0, and a mine that starts with 0 never floods, since
    // Flood has no share of loss to work with.
    m_fHP = m_fInitialHP = std::isfinite(fHitPoints) ? fHitPoints : 0.0f;
    float3 c{};
    float r = kMineDefaultRadius;
    CreateBody(c, r);
    const float fVolume = SphereVolume(r);
    // A density of 0.8 and a radius of 0.5 give 0.8 * 0.5236 * 1000, about 419. This must be set
    // before BuildCubes and SetUpActor, which both read it.
    m_fMass = MassOfVolume(m_fDensity, fVolume);
    m_fRadius = r;
    m_fBoundingRadius = r;
    BuildCubes(c, r);
    // The water of the whole sphere and a fifth more, independent of the
    // density, so that a light mine floods as well as a heavy one.
    m_fFloodingMass = MassOfVolume(kMineFloodingFactor, fVolume);
    // SetUpActor copies this matrix into the actor as its starting pose, so it is filled in first.
    m_mxLocal = MineFacingMatrix(vcPosition, vcFacing);
    SetUpActor(vcVelocity, vcAngularVelocity);
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    // Comes last, so that the replica is handed a mine whose body, mass and pose are complete.
    m_pSyncObject.reset(ProjectileReplicas::Get().CreateMineReplica(*this));
}

CDriftMine::~CDriftMine()
{
    // The replica reads the body for its destruction: it goes first.
    m_pSyncObject.reset();
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this);
}

// The radius is the mean half-extent of the mesh's box: extents of 1, 1 and 1.6 give 3.6 / 6 =
// 0.6. An empty or non-finite box keeps the default sphere around the origin.
void CDriftMine::CreateBody(float3& vcCentre, float& fRadius)
{
    vcCentre = float3{};
    fRadius = kMineDefaultRadius;
    if (m_pMesh) {
        AABB box;
        m_pMesh->GetLocalBounds(box);
        const float3 e = box.m_vcMax - box.m_vcMin;
        const float r = (e.x + e.y + e.z) / 6.0f;
        if (std::isfinite(r) && r > 0.0f) {
            vcCentre = box.m_vcMin + e * 0.5f;
            fRadius = r;
        }
    }
    CPhysActor* pActor = m_physModel->AddActor(false);
    pActor->CreateSphereShape(vcCentre, fRadius);
}

// Places four cubes a quarter turn apart on a horizontal ring of 0.9 radii around the centre.
// Spread out like this, they right a tilted mine, because the deeper side gets more lift.
void CDriftMine::BuildCubes(const float3& c, float r)
{
    // A cube of half-edge s holds 8 * s^3, so dividing by 32 gives each cube a quarter of the
    // sphere's volume. For a radius of 0.5 the half-edge is about 0.254.
    const float s = std::cbrt(SphereVolume(r) / 32.0f);
    // Raises the ring by a fifth of the centre's distance from the local origin: -0.5 becomes
    // -0.4, and a centre at 0 stays there.
    const float y = c.y + 0.2f * std::fabs(c.y);
    for (int i = 3; i >= 0; --i) {
        const float fAngle = static_cast<float>(i) * kMinePi * 0.5f;
        BuoyancyCube cube;
        cube.vcCentre = float3{c.x + 0.9f * r * std::sin(fAngle), y, c.z + 0.9f * r * std::cos(fAngle)};
        cube.fHalfEdge = s;
        cube.fQuarterMass = m_fMass * 0.25f;
        m_cubes.Add(cube);
    }
}

// Hands mass, pose and motion to the actor and connects the handlers. Without an actor it leaves
// the mine without physics, which the other methods allow for by checking GetActor.
void CDriftMine::SetUpActor(const float3& vcVelocity, const float3& vcAngularVelocity)
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    pActor->SetCollisionGroup(PhysicsAPI::GROUP_MINE);
    pActor->UpdateMassFromShapes(0.0f, m_fMass);
    pActor->SetGlobalPose(m_mxLocal);
    pActor->SetResponse(true);
    pActor->m_sigPreStep.connect(sigc::mem_fun(*this, &CDriftMine::ApplyBuoyancy));
    pActor->m_sigContact.connect(sigc::mem_fun(*this, &CDriftMine::OnContact));
    // Other kinds of projectile report are ignored here. The cast picks out projectiles that can
    // play impact effects and tell their velocity and mass.
    pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) {
        if (report.dwKind != ProjectileHitReport::kBullet)
            return;
        if (auto* pBullet = dynamic_cast<IShellHit*>(report.pProjectile))
            OnBulletHit(*pBullet, report.vcPoint, report.vcNormal, pBullet->GetVelocity(), pBullet->GetMass());
    });
    pActor->SetLinearDamping(0.4f);
    pActor->SetAngularDamping(0.4f);
    if (!pActor->IsImmovable()) {
        pActor->SetLinearVelocity(vcVelocity);
        pActor->SetAngularVelocity(vcAngularVelocity);
    }
    // The cubes alone keep it afloat.
    pActor->SetBuoyancy(false);
}

CPhysActor* CDriftMine::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// Submerged height times the face area 4 * s^2 times the weight of water. The height h + s runs
// from 0 with the cube just clear of the water to 2 * s when covered, and going deeper adds
// nothing. With s = 0.254 a cube lifts about 642 half sunk and 1284 fully sunk.
float CDriftMine::CubeLift(float fHalfEdge, float h) noexcept
{
    if (h < -fHalfEdge)
        return 0.0f;
    h = std::min(h, fHalfEdge);
    return (h + fHalfEdge) * fHalfEdge * fHalfEdge * 4.0f * kWaterWeight;
}

void CDriftMine::ApplyBuoyancy(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (!pActor || pActor->IsImmovable())
        return;
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // Takes the pose from the physics engine, since m_mxLocal is refreshed only once per update
    // and may lag behind the step.
    const float4x3 mPose = pActor->GetGlobalPoseSDK();
    for (uint32_t i = m_cubes.GetSize(); i-- > 0;) {
        const BuoyancyCube& cube = m_cubes[i];
        const float3 p = TransformPoint(cube.vcCentre, mPose);
        const float h = (pWater ? pWater->GetWaterHeight(p.x, p.z) : 0.0f) - p.y;
        const float F = CubeLift(cube.fHalfEdge, h);
        // The force points up in the world but acts at the cube's local place, which is what
        // produces the righting torque.
        if (F > 0.0f && std::isfinite(F))
            pActor->AddForceAtLocalPos(float3{0.0f, F, 0.0f}, cube.vcCentre);
    }
}

// Only raises the detonation flag, so no explosion is created in the middle of a physics step.
// Contacts with other groups have no effect.
void CDriftMine::OnContact(const PhysContactInfo& info)
{
    if (!info.pOther)
        return;
    switch (info.pOther->GetCollisionGroup()) {
    case PhysicsAPI::GROUP_NAVAL:
    case PhysicsAPI::GROUP_AIR: {
        // Force times the step length gives an impulse, which is the measure the type's detonator
        // sensitivity is compared with.
        const float fImpulse = Length(info.vSumNormalForce) * PhysicsAPI::Instance().GetStep();
        if (fImpulse > m_pAmmo->detonator_sensitivity)
            m_bDetonate = true;
        break;
    }
    case PhysicsAPI::GROUP_EXPLOSION: {
        const auto* pExplosion = dynamic_cast<const CExplosion*>(info.pOther->GetOwner());
        if (!pExplosion)
            break;
        // The explosion must be very close: a maximum radius of 20 sets the mine off only within
        // 0.085 * 20 = 1.7 of its centre.
        const float fReach = pExplosion->GetMaxRadius();
        if (fReach >= kMinExplosionRadius &&
            Length(GetPosition() - pExplosion->GetCentre()) < kExplosionReachFactor * fReach)
            m_bDetonate = true;
        break;
    }
    default:
        break;
    }
}

void CDriftMine::OnBulletHit(IShellHit& bullet, const float3& vcPoint, const float3& vcNormal,
                             const float3& vcVelocity, float fBulletMass)
{
    bullet.PlayImpactEffects(vcPoint, "Metal", vcNormal);
    const float fSpeed = Length(vcVelocity);
    const float p = fSpeed * fBulletMass;
    // The factor reduces to the bullet's mass, so the impulse is mass times velocity. The lower
    // bound on the speed avoids 0 / 0 for a bullet at rest.
    if (CPhysActor* pActor = GetActor(); pActor && std::isfinite(p))
        pActor->AddForceAtPos(vcVelocity * (p / std::max(fSpeed, 1e-20f)), vcPoint, rigid::ForceMode::Impulse);
    ApplyHitMomentum(p);
}

// One random factor decides both the detonation and the damage. With a momentum of 40 and a factor
// of 0.8 the mine loses (40 - 15) * 0.8 = 20 hit points and does not go off. The negated test also
// turns away NaN.
void CDriftMine::ApplyHitMomentum(float fMomentum)
{
    if (!(fMomentum > kHitMomentumThreshold))
        return;
    const float g = static_cast<float>(os::Random::Next()) / 65535.0f + 0.5f;
    if (g > 0.95f)
        m_bDetonate = true;
    m_fHP = std::max(m_fHP - (fMomentum - kHitMomentumThreshold) * g, 0.0f);
}

float CDriftMine::GetDepth() const
{
    const float3 p = GetPosition();
    return MineWaterHeightAt(p.x, p.z) - p.y;
}

// Takes on water in proportion to the share of hit points lost, so a damaged mine keeps getting
// heavier even without new hits. At 80 of 100 hit points and a flooding mass of 628 it gains 628 *
// 0.2 * 0.3, about 38, over a step of 1.
void CDriftMine::Flood(float fStep)
{
    if (!(m_fInitialHP > 0.0f))
        return;
    const float f = (m_fInitialHP - m_fHP) / m_fInitialHP;
    if (!(f > 0.0f))
        return;
    m_fMass += m_fFloodingMass * f * kFloodRate * fStep;
    // The actor keeps its own mass, so the new one has to be passed on or the mine would never
    // sink.
    if (CPhysActor* pActor = GetActor())
        pActor->UpdateMassFromShapes(0.0f, m_fMass);
}

bool CDriftMine::Update(const float4x3& mParentWorld)
{
    const CPhysActor* pActor = GetActor();
    // The physics engine owns the motion. The pose is copied first because the replica, the base
    // update and the depth below all use the mine's place.
    if (pActor)
        m_mxLocal = pActor->GetGlobalPose();
    if (m_pSyncObject)
        m_pSyncObject->UpdateFromObject();
    bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    Flood(CurrentFrame().fStep);
    const float d = GetDepth();
    CRootObject* pRoot = CRootObject::Current();
    // Splashes while the mine moves faster than 5 and the surface cuts through its sphere.
    if (pActor && pRoot && !m_pAmmo->splash_effect.IsEmpty() && LengthSq(pActor->GetLinearVelocity()) > kMineSplashSpeedSq &&
        std::fabs(d) < m_fRadius)
        StartObjectParticleEffect(pRoot, m_pAmmo->splash_effect, float3{1.0f, 1.0f, 1.0f}, GetPosition(), 1);
    // On a network copy the flag stays set without effect.
    if (m_bDetonate && !m_bNetworkCopy)
        bResult = Detonate();
    // Checked last, so that a mine below the limit is finished whatever the steps above returned.
    if (d > kRemovalDepth)
        bResult = false;
    return bResult;
}

// A type without explosion power returns true and leaves the mine in the world.
bool CDriftMine::Detonate()
{
    if (!(m_pAmmo->explosion > 0.0f))
        return true;
    const float3 p = GetPosition();
    auto* pExplosion =
        new CExplosion(p, m_pAmmo->explosion, CExplosion::kDepthCharge, m_params.dwPlayerShot, m_params.GetTarget());
    // The explosion builds its contact sphere only at its first update, so a relation set here is
    // in place before it touches anything.
    pExplosion->SetRelation(m_relation);
    if (CWaterObject* pWater = CWaterObject::GetCurrent(); pWater && !m_pAmmo->water_effect.IsEmpty())
        pWater->PlayWaterEffect(m_pAmmo->water_effect, float2{p.x, p.z}, nullptr, -1.0f, -1.0f, false,
                                float3x3::Identity());
    if (CRootObject* pRoot = CRootObject::Current(); pRoot && !m_pAmmo->explosion_effect.IsEmpty())
        StartObjectParticleEffect(pRoot, m_pAmmo->explosion_effect, float3{1.0f, 1.0f, 1.0f}, p, 1);
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    pManager->PlayClashSound(CAmmoTypeManager::kExplosion, *m_pAmmo, p);
    // The splash sounds at height 0 above the mine's place, not at its depth.
    pManager->PlayClashSound(CAmmoTypeManager::kSplash, *m_pAmmo, float3{p.x, 0.0f, p.z});
    return false;
}

// Checks everything before anything is allocated, and reports only the first problem found. A zero
// facing passes, as MineFacingMatrix has a default for it. The new mine attaches itself to the
// current root.
CDriftMine* CreateDriftMine(const StringA& sAmmoType, const float3& vcPosition, float fDensity, float fHitPoints,
                            const float3& vcFacing, const float3& vcVelocity, const float3& vcAngularVelocity,
                            float fUserValue)
{
    const char* pszProblem = nullptr;
    // Written as negations so that a NaN density is refused as well.
    if (!(fDensity > 0.0f) || !(fDensity <= kMineDensityLimit))
        pszProblem = "a density outside 0..100";
    else if (!std::isfinite(fHitPoints))
        pszProblem = "hit points that are not a number";
    else if (!MineWithin(vcPosition, kMineWorldLimit))
        pszProblem = "a place outside the world";
    else if (!MineWithin(vcFacing, kMineWorldLimit) || !MineWithin(vcVelocity, kMineSpeedLimit) ||
             !MineWithin(vcAngularVelocity, kMineSpeedLimit))
        pszProblem = "a facing or motion out of range";
    else if (!CRootObject::Current())
        pszProblem = "no scene";
    if (pszProblem) {
        Logger::Instance().Log(Logger::Error, kMineMineLog, __LINE__, "Drift mine of '%s' not created: %s",
                               sAmmoType.c_str(), pszProblem);
        return nullptr;
    }
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    // Loads the ammunition types on demand, so a script may create a mine before anything else
    // needed them.
    if (!pManager->IsLoaded())
        pManager->Load();
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType(sAmmoType);
    return new CDriftMine(ammo, vcPosition, vcFacing, vcVelocity, vcAngularVelocity, fDensity, fHitPoints,
                          fUserValue);
}
