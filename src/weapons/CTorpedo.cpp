/*
 * Runs a torpedo from launch to explosion as a physics body that is steered in the physics step
 * and managed in the frame update. Launch builds it, then sets guidance, launcher, target and
 * network replica in an order that matters. Update copies the body's pose, arms the detonator,
 * puts the torpedo in the water and chooses its course, while StepPhysics turns that course and
 * the run depth into rotation and thrust. Contacts and bullet hits only raise flags through
 * Detonate, and a later Update explodes and ends the torpedo. m_bInWater links the two loops:
 * EnterWater sets it and StepPhysics clears it when the body rises out of the sea.
 */
#include "weapons/CTorpedo.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/MissionNavalStats.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/CSceneObject.h"
#include "soundscene/C3DSound.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ProjectileFlight.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/ProjectileReplicas.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

const char* const CTorpedo::TYPEID = WorldTypeIds::kTorpedo;

namespace {

// The sea's reference height, which the depth keeping measures from.
constexpr float kSeaBaseLevel = 0.0f;
// The extents of a torpedo without a mesh: 0.53 wide, 6 long.
constexpr float3 kDefaultExtents{0.53f, 0.53f, 6.0f};
constexpr float kDegreesToRadians = 0.01745328f;
constexpr float kDepthTurnDegrees = 15.0f;

float GameTime()
{
    return CurrentFrame().fGameTime;
}

// 1.0, or 0.95 when the current profile asks for unreliable torpedoes.
float ProfileReliability()
{
    // Without a profile manager or a current profile the torpedo is fully reliable.
    if (!CProfileManager::HasInstance())
        return 1.0f;
    const RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    if (!pProfile)
        return 1.0f;
    return (pProfile->GetData().userOptions.dwComplexity & CTorpedo::kUnreliableBit) ? 0.95f : 1.0f;
}

// The result's y holds the world's z: (3, 7, 4) becomes (0.6, 0.8). A purely vertical vector gives
// zero, which callers must treat as no course.
float2 HorizontalUnit(const float3& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.z * v.z);
    return fLength > 0.0f ? float2{v.x / fLength, v.z / fLength} : float2{0.0f, 0.0f};
}

} // namespace

// The finished object is already attached to the scene root, if there is one, and listed in the
// sea registry. Launcher, homing and replica are left to Launch.
CTorpedo::CTorpedo(const CAmmoTypeManager::AMMO_PARAMS& params, const CAmmoTypeManager::AMMO_TTX& ammo,
                   const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity, const float3& vcCourse,
                   float fLaunchTime, float fExpectedRunTime, float fEngineDelay, const NetShotRecord& shot)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_TORPEDO)
    , m_fLaunchTime(fLaunchTime)
    , m_pAmmo(&ammo)
    , m_params(params)
    , m_fEngineDelay(fEngineDelay)
    , m_shot(shot)
{
    SetName("Torpedo");
    m_pTypeId = TYPEID;
    m_fHP = m_fInitialHP = kHitPoints;
    m_fExplosionModifier = 0.001f;
    m_fBoundingRadius = 10.0f;
    m_cameraDistance = 10.0f;
    m_vcGuidancePoint = params.vcGuidancePoint;
    m_fGuidanceTime = params.fGuidanceTime;
    m_fReliability = ProfileReliability();
    m_fLifetime = ammo.lifetime;
    // The expected run can't outlast the torpedo: 300 with a lifetime of 200 becomes 200.
    m_fExpectedRunTime = std::min(fExpectedRunTime, m_fLifetime);
    m_vcCourse = HorizontalUnit(vcCourse);
    m_fArmingCountdown = ammo.detonator_activation_time;

    if (CSceneObject* pShared = CAmmoTypeManager::GetInstance()->GetAmmoMesh(ammo.name)) {
        m_pMesh = new CGameObject(GetSceneObject(pShared->m_sName.c_str()));
        AttachChild(m_pMesh);
    }
    // The mesh has to exist by now, because the body takes its size from the mesh's bounds.
    // PlaceBody in turn needs the actor made here.
    CreateBody();
    PlaceBody(vcPosition, vcFacing, vcVelocity);

    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
    // A run depth of zero means that the launch gave none, so the ammo type's own depth is used.
    if (std::fabs(m_params.fRunDepth) < 0.000001f)
        m_params.fRunDepth = ammo.deepness;
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    CreateRunSound();
    // No side has sighted the torpedo yet, and IsShown stays false until the friendly side's level
    // reaches 1.
    for (int32_t& nLevel : m_eSideVisibility)
        nLevel = 0;
}

CTorpedo::~CTorpedo()
{
    // The replica reads the body for its destruction: it goes first.
    m_pSyncObject.reset();
    signalDestroyed.emit();
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this);
    m_pTarget.Reset();
    // Otherwise the launcher's release signal could still call ClearLauncher on a destroyed
    // torpedo.
    m_launcherConnection.disconnect();
}

// Builds one capsule whose width is the middle extent and whose full length is 0.9 of the longest.
// The default extents give a = 6 and b = 0.53, so the radius is 0.265 and the straight part 4.87,
// or 5.4 from end to end.
void CTorpedo::CreateBody()
{
    float3 vcSize = kDefaultExtents;
    if (m_pMesh) {
        AABB box;
        m_pMesh->GetLocalBounds(box);
        const float3 vcMeshSize = box.m_vcMax - box.m_vcMin;
        // Empty or non-finite bounds keep the default extents, as a capsule can't be built from
        // them.
        if (std::isfinite(LengthSq(vcMeshSize)) && LengthSq(vcMeshSize) > 0.0f)
            vcSize = vcMeshSize;
    }
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    projectiles::SortedExtents(vcSize, a, b, c);
    CPhysActor* pActor = m_physModel->AddActor(false);
    // The capsule lies along the torpedo; a squat mesh gets a sphere.
    const float4x3 mAxis{float3{1.0f, 0.0f, 0.0f}, float3{0.0f, 0.0f, -1.0f}, float3{0.0f, 1.0f, 0.0f}, float3{}};
    CPhysShape* pShape = pActor->CreateCapsuleShape(mAxis, b * 0.5f, std::max(0.9f * a - b, 0.0f));
    if (pShape) {
        pShape->m_bFloating = true;
        pShape->CreateWaterMesh();
    }
}

void CTorpedo::PlaceBody(const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity)
{
    m_mxLocal = projectiles::FacingMatrix(vcPosition, vcFacing);
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    // The mass is worked out from the shapes, so CreateBody must have added the capsule first.
    pActor->UpdateMassFromShapes(0.0f, m_pAmmo->mass);
    if (!pActor->IsImmovable())
        pActor->SetCMassOffsetLocalPosition(float3{});
    pActor->SetGlobalPose(m_mxLocal);
    if (!pActor->IsImmovable())
        pActor->SetLinearVelocity(vcVelocity);
    pActor->SetShapeWaterK(float3{10.0f, 30.0f, 10.0f});
    // From here on the actor calls back into the torpedo: before each physics step for steering,
    // and on contact for detonation.
    pActor->m_sigPreStep.connect(sigc::mem_fun(*this, &CTorpedo::StepPhysics));
    pActor->m_sigContact.connect(sigc::mem_fun(*this, &CTorpedo::OnContact));
    // A bullet's ray that strikes the body.
    pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) {
        if (report.dwKind != ProjectileHitReport::kBullet)
            return;
        if (auto* pProjectile = dynamic_cast<IWeaponHit*>(report.pProjectile))
            OnProjectileHit(*pProjectile, report.vcPoint);
    });
}

// The sound is only prepared here; Update starts it once the torpedo is in the water.
void CTorpedo::CreateRunSound()
{
    const CAmmoTypeManager::CLASH_SOUND& sounds = m_pAmmo->airSounds;
    m_pRunSound = C3DSound::CreateSound(false);
    m_pRunSound->SetSampleName(projectiles::PickRandomString(sounds.engine_sound));
    m_pRunSound->SetNearDistance(sounds.engine_sound_near_distance);
    m_pRunSound->SetFlags(C3DSound::NotAboveWater);
    AttachChild(m_pRunSound);
}

CPhysActor* CTorpedo::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// The order of the setters matters: homing must be known before the target is set, and the replica
// is created last so that it is given a torpedo already set up. Returns null when the launch names
// no ammo.
CTorpedo* CTorpedo::Launch(const ProjectileLaunch& launch)
{
    if (!launch.pAmmo)
        return nullptr;
    auto* pTorpedo = new CTorpedo(launch.params, *launch.pAmmo, launch.vcPosition, launch.vcFacing, launch.vcVelocity,
                                  launch.vcCourse, launch.fTime, launch.fRunTime, launch.fEngineDelay, launch.shot);
    // A zero point means no separate guidance, and what the constructor took from the parameters
    // stays in force.
    if (LengthSq(launch.vcGuidancePoint) > 0.0f)
        pTorpedo->SetGuidance(launch.vcGuidancePoint, launch.fGuidanceTime);
    if (launch.bReliable)
        pTorpedo->SetReliability(0.9f);
    // Whoever launched it (a vessel or an aircraft) is credited with its hit.
    pTorpedo->SetLauncher(launch.pShooter);
    auto* pVessel = dynamic_cast<CNavalObject*>(launch.pShooter);
    if (pVessel) {
        CPhysModel* pModel = pVessel->GetPhysModel();
        // The torpedo starts close to its vessel, so contacts between the two bodies are ignored;
        // otherwise it could strike its own launcher.
        if (CPhysActor* pShooterActor = pModel ? pModel->GetActor(0) : nullptr)
            PhysicsAPI::Instance().IgnorePair(pTorpedo->GetActor(), pShooterActor);
        // SetTarget reads this flag to decide whether the torpedo may strike its target alone, so
        // it can't be set after the target.
        pTorpedo->SetHoming(pVessel->IsTorpedoHomingMode());
    }
    if (launch.pTarget)
        pTorpedo->SetTarget(launch.pTarget);
    pTorpedo->SetNetworkCopy(launch.bNetworkCopy);
    pTorpedo->m_pSyncObject.reset(ProjectileReplicas::Get().CreateTorpedoReplica(*pTorpedo));
    return pTorpedo;
}

void CTorpedo::SetGuidance(const float3& vcPoint, float fTime) noexcept
{
    m_vcGuidancePoint = vcPoint;
    m_fGuidanceTime = fTime;
}

// Replaces the launcher and, for a vessel with a statistics record, counts one torpedo fired.
// Calling it twice for the same shot would count that shot twice.
void CTorpedo::SetLauncher(CAbstractInteractiveObject* pLauncher)
{
    // The earlier launcher must be let go first, or its release would later clear the new one.
    m_launcherConnection.disconnect();
    m_pLauncher.Reset(pLauncher);
    m_pLauncherStats = nullptr;
    if (!pLauncher)
        return;
    m_launcherConnection = pLauncher->signalRelease.connect(sigc::mem_fun(*this, &CTorpedo::ClearLauncher));
    if (auto* pVessel = dynamic_cast<CNavalObject*>(pLauncher)) {
        CMissionNavalStats* pStats = pVessel->GetStatsRecord();
        if (pStats) {
            // The array may be too short for this category; the shot then goes uncounted, but the
            // record is still kept for the explosion.
            if (WEAPON_CATEGORY_TORPEDOES < pStats->bulletsTotal.GetSize())
                ++pStats->bulletsTotal[WEAPON_CATEGORY_TORPEDOES];
            pVessel->UpdateMissionStats();
        }
        m_pLauncherStats = pStats;
    }
}

CAbstractInteractiveObject* CTorpedo::GetLauncher() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pLauncher.Get());
}

// Only the pointer is dropped. The statistics record stays, so Explode still passes it on after
// the launcher has been released.
void CTorpedo::ClearLauncher()
{
    m_pLauncher.Reset();
}

void CTorpedo::SetTarget(CAbstractInteractiveObject* pTarget)
{
    m_pTarget.Reset(pTarget);
    if (m_bHoming)
        EngageTargetOnly();
}

CAbstractInteractiveObject* CTorpedo::GetTarget() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

// Switches off the body's collision response, so that vessels in the way don't deflect the
// torpedo, and makes OnContact compare each vessel with the target. No method here switches it
// back.
void CTorpedo::EngageTargetOnly()
{
    m_nTargetOnly = 1;
    m_fExplosionModifier = 0.0f;
    if (CPhysActor* pActor = GetActor())
        pActor->SetResponse(false);
}

// Sets flags and leaves the rest to Update, which rolls for reliability on m_bHit and removes the
// torpedo on m_bExploded. A failed roll therefore ends the torpedo with no explosion.
void CTorpedo::Detonate() noexcept
{
    m_bHit = true;
    m_bExploded = true;
}

// Gives null instead of a shooter that has left the world, so callers have to check the result.
CAbstractInteractiveObject* CTorpedo::GetOwner() const
{
    CAbstractInteractiveObject* pShooter = GetShooter();
    return pShooter && IsWorldObjectAlive(pShooter) ? pShooter : nullptr;
}

// Launched at 100 with an expected run of 60, it gives 30 at time 130. The value goes negative
// once the run is over.
float CTorpedo::GetTimeBeforeExplosion() const
{
    return m_fLaunchTime + m_fExpectedRunTime - GameTime();
}

bool CTorpedo::IsShown() const
{
    return GetSideVisibility(RELATION_FRIEND) >= 1;
}

bool CTorpedo::IsLaunchedBySubmarine() const
{
    const CAbstractInteractiveObject* pLauncher = GetLauncher();
    return pLauncher && pLauncher->GetObjectType() == kSubmarineObjectType;
}

bool CTorpedo::Update(const float4x3& mParentWorld)
{
    const float fStep = CurrentFrame().fStep;
    const float fNow = GameTime();
    m_fRelationTimer += fStep;
    if (m_fRelationTimer > 0.5f)
        UpdateRelations();
    // The body owns the pose. It is copied before the replica and the base update run, so both
    // work with this frame's position.
    if (const CPhysActor* pActor = GetActor())
        m_mxLocal = pActor->GetGlobalPose();
    if (m_pSyncObject)
        m_pSyncObject->UpdateFromObject();
    // At the end of its lifetime the torpedo simply disappears, without Explode.
    if (m_fLaunchTime + m_fLifetime < fNow)
        return false;
    const bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    const CRootObject* pRoot = CRootObject::Current();
    // A pause stops arming, detonation and course changes, while the pose and the base update
    // above still run.
    if (pRoot && pRoot->IsPaused())
        return bResult;
    m_fArmingCountdown -= fStep;
    // Arming is one-way. With an activation time of 0 the first unpaused frame with a positive
    // step already arms it.
    if (m_fArmingCountdown < 0.0f)
        m_nArmed = 1;
    // The draw is scaled to a fraction and compared with the reliability. At 0.95 a draw of 31000
    // gives 0.946 and explodes, while 32000 gives 0.977 and is a dud.
    if (m_bHit && os::Random::Next() * 3.0518509e-05f <= m_fReliability)
        Explode();
    if (m_bExploded)
        return false;
    const float3 vcForward = m_mxLocal.Row(2);
    const float3 vcPosition = m_mxLocal.Translation();
    // EnterWater and StartSplash both read the tail, so it has to be refreshed before they are
    // called.
    m_vcTail = vcPosition - vcForward * kEndOffset;
    // Tried again each frame after the engine delay until it succeeds, and once more if the
    // torpedo leaves the water.
    if (!m_bInWater && m_fLaunchTime + m_fEngineDelay < fNow)
        EnterWater();
    if (m_bNetworkCopy && !m_bNetworkTargetUsed) {
        // The server's torpedo decides the course; its copy heads for the
        // predicted point and keeps that course until the next state.
        const float2 vcCourse = HorizontalUnit(m_vcNetworkTarget - vcPosition);
        // A point straight above or below gives no horizontal direction; the old course is then
        // kept.
        if (vcCourse.x != 0.0f || vcCourse.y != 0.0f)
            m_vcCourse = vcCourse;
        m_bNetworkTargetUsed = true;
    } else if (m_bHoming && !m_bNetworkCopy) {
        // Homing follows the target's present position and doesn't lead it. If the target is gone,
        // the last course stands.
        if (const CAbstractInteractiveObject* pTarget = GetTarget())
            m_vcCourse = HorizontalUnit(pTarget->GetPosition() - GetPosition());
    }
    if (m_bInWater && m_pRunSound && !m_pRunSound->IsPlaying())
        m_pRunSound->Play(true);
    return bResult;
}

// The launcher may have gone by now, in which case the attacker is null. Without a water object
// the surface effect is left out, but the explosion and its sound remain.
void CTorpedo::Explode()
{
    const float3 vcPosition = GetPosition();
    auto* pExplosion = new CExplosion(vcPosition, m_pAmmo->explosion, CExplosion::kTorpedo);
    pExplosion->SetRelation(m_relation);
    pExplosion->SetAttacker(GetLauncher());
    pExplosion->SetStatsRecord(m_pLauncherStats);
    if (CWaterObject* pWater = CWaterObject::GetCurrent()) {
        const float3 vcScale{30.0f, 1.0f, 30.0f};
        pWater->PlayWaterEffect(m_pAmmo->explosion_effect, float2{vcPosition.x, vcPosition.z}, &vcScale, -1.0f, -1.0f,
                                false, float3x3::Identity());
    }
    CAmmoTypeManager::GetInstance()->PlayClashSound(CAmmoTypeManager::kExplosion, *m_pAmmo, vcPosition);
}

// Normally both nose and tail must be below the surface margin before the torpedo counts as
// running. One from a submarine starts at once even if that test fails, and it never makes a
// splash.
void CTorpedo::EnterWater()
{
    const bool bSubmarine = IsLaunchedBySubmarine();
    const float fNoseHeight = (m_mxLocal.Translation() + m_mxLocal.Row(2) * kEndOffset).y;
    if (m_vcTail.y < -kSurfaceMargin && fNoseHeight < -kSurfaceMargin) {
        m_bInWater = true;
        if (!bSubmarine)
            StartSplash();
        StartBubbles();
    } else if (bSubmarine) {
        m_bInWater = true;
    }
}

void CTorpedo::StartSplash()
{
    CRootObject* pRoot = CRootObject::Current();
    if (!m_pAmmo->splash_effect.IsEmpty() && pRoot) {
        if (CParticleEmitter* pSplash = StartParticleEffectAt(m_pAmmo->splash_effect, m_vcTail, pRoot)) {
            float4x3 mSplash = m_mxLocal;
            const float3 p = mSplash.Translation();
            const CWaterObject* pWater = CWaterObject::GetCurrent();
            // The emitter is moved from the tail to the water surface above the torpedo, using the
            // local water height, or the reference level when there is no water object.
            mSplash.SetTranslation(float3{p.x, pWater ? pWater->GetWaterHeight(p.x, p.z) : kSeaBaseLevel, p.z});
            pSplash->SetLocalMatrix(mSplash);
            pRoot->AttachChild(pSplash);
            pSplash->Start(-1.0f, 1, true);
        }
    }
    if (m_pMesh) {
        PlayAnimationDesc run;
        run.fStart = GameTime();
        run.nLoop = 1;
        run.pszName = "Torp_Run";
        m_pMesh->PlayAnimation(run);
    }
    CAmmoTypeManager::GetInstance()->PlayClashSound(CAmmoTypeManager::kSplash, *m_pAmmo, GetPosition());
}

void CTorpedo::StartBubbles()
{
    CRootObject* pRoot = CRootObject::Current();
    // The check of m_pBubbles keeps a torpedo that surfaces and dives again from getting a second
    // trail.
    if (m_pAmmo->bubbles_emitter.IsEmpty() || m_pBubbles || !pRoot)
        return;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(m_pAmmo->bubbles_emitter);
    m_pBubbles = pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
    if (!m_pBubbles)
        return;
    m_pBubbles->m_vcWaterTestOffset = float3{0.0f, 0.5f, 0.0f};
    // The bubbles follow the mesh's locator; without a mesh they hang on the torpedo itself.
    if (m_pMesh)
        m_pMesh->AttachChildToLocator(m_pBubbles, m_pAmmo->bubbles_emitter_locator);
    else
        AttachChild(m_pBubbles);
    m_pBubbles->Start(-1.0f, -1, false);
}

// Sets the course to the guidance point until one of four things ends guidance: the nose is on it,
// the time is up, the point is near, or it lies behind. Heading +Z with the point 400 to the right
// and 300 ahead, g is (0.8, 0.6) and fAhead is 0.6, so g becomes the course.
float CTorpedo::SteerTowardGuidance(const float3& p, const float3& f, float fNow)
{
    if (!(m_fGuidanceTime > 0.0f) || LengthSq(m_vcGuidancePoint) == 0.0f)
        return 0.0f;
    const float3 d = m_vcGuidancePoint - p;
    const float fDistance = Length(d);
    const float2 g = fDistance > 0.0f ? float2{d.x / fDistance, d.z / fDistance} : float2{0.0f, 0.0f};
    const float fAhead = f.x * g.x + f.z * g.y;
    if (fAhead > 0.9999f || fNow - m_fLaunchTime > m_fGuidanceTime || fDistance < kGuidanceEndDistance ||
        fAhead < 0.0f)
        m_fGuidanceTime = 0.0f;
    else
        m_vcCourse = g;
    return fAhead;
}

// Steers by setting the angular velocity directly and drives by adding force along the nose. It
// does nothing until EnterWater has set m_bInWater.
void CTorpedo::StepPhysics(CPhysActor* pActor, float fStep)
{
    if (!m_bInWater || !pActor)
        return;
    const float4x3 mPose = pActor->GetGlobalPoseSDK();
    const float3 p = mPose.Translation();
    const float3 f = mPose.Row(2);
    const float fSpeed = Length(pActor->GetLinearVelocitySDK());
    const float fSurface = kSeaBaseLevel + kSurfaceMargin;
    if (p.y > fSurface) {
        // Out of the water there is neither steering nor thrust, and the body flies freely until
        // Update finds it submerged again.
        m_bInWater = false;
        return;
    }
    float h = m_params.fRunDepth;
    // A depth too close to the surface is moved down to the margin, so that the torpedo doesn't
    // keep breaking out.
    if (std::fabs(h) < fSurface)
        h = -fSurface;
    const float e = h - p.y;
    // A positive error means too deep. At y = -8 with h = -3, e is 5 and c is 0.5, which asks for
    // a climb of 7.5 degrees. Diving reacts twice as strongly: it reaches the full 15 degrees at 5
    // above the depth, climbing at 10 below it.
    const float c = e >= 0.0f ? std::min(0.1f * e, 1.0f) : std::max(0.2f * e, -1.0f);
    SteerTowardGuidance(p, f, GameTime());

    const bool bLevel = std::fabs(f.y) < kVerticalLimit;
    float yDesired = 0.0f;
    if (bLevel)
        yDesired = std::sin(c * kDepthTurnDegrees * kDegreesToRadians);
    // The cross product is the axis that turns the nose toward the wanted direction, and it
    // shrinks as the two line up. With the nose at +Z and the course at +X it is (0, 1, 0), a turn
    // about the vertical.
    float3 w = Cross(f, float3{m_vcCourse.x, yDesired, m_vcCourse.y});
    if (bLevel) {
        // The turn grows with the square of the speed, so a torpedo at rest can't turn. A steep
        // one skips this and uses the bare cross product.
        const float s2 = fSpeed * fSpeed;
        w = float3{w.x * s2 * m_fPitchGain, w.y * s2 * m_fYawGain, w.z * s2 * m_fPitchGain};
    }
    const float fTurnSq = LengthSq(w);
    // Too fast a turn is scaled down as a whole, which keeps its axis.
    if (fTurnSq > 0.01f && fTurnSq > kMaxTurnRate * kMaxTurnRate)
        w = w * (kMaxTurnRate / std::sqrt(fTurnSq));
    if (!pActor->IsImmovable())
        pActor->SetAngularVelocity(w);

    const float fDelta = kEngineForceRate * fStep;
    // The force climbs while the torpedo is slower than its underwater speed and falls while it is
    // faster. The clamp keeps it from going below zero, so the engine never brakes.
    m_fEngineForce += m_pAmmo->underwater_speed > fSpeed ? fDelta : -fDelta;
    m_fEngineForce = std::clamp(m_fEngineForce, 0.0f, kMaxEngineForce);
    const float3 vcTail = p - f * kEndOffset;
    // Thrust needs a submerged tail and a nose that isn't too steep, but the force above keeps
    // building up or dropping regardless.
    if (bLevel && vcTail.y < -kSurfaceMargin)
        pActor->AddForce(f * m_fEngineForce, rigid::ForceMode::Force);
}

void CTorpedo::OnContact(const PhysContactInfo& info)
{
    if (!info.pOther)
        return;
    // Anything that isn't a vessel sets the torpedo off, whether or not it is armed.
    if (info.pOther->GetCollisionGroup() != PhysicsAPI::GROUP_NAVAL) {
        Detonate();
        return;
    }
    const CAbstractInteractiveObject* pTarget = GetTarget();
    // In this mode other vessels are passed by, and the target counts even before arming. If the
    // target has gone, the ordinary rule below applies.
    if (m_nTargetOnly && pTarget) {
        if (dynamic_cast<CAbstractInteractiveObject*>(info.pOther->GetOwner()) == pTarget)
            Detonate();
        return;
    }
    // A vessel struck before arming has no effect, but a later contact can still detonate the
    // torpedo.
    if (!m_bHit && !m_bExploded && m_nArmed)
        Detonate();
}

void CTorpedo::OnProjectileHit(IWeaponHit& projectile, const float3& vcPoint)
{
    // The hit is handled first, so that the test below sees the hit points it leaves. A torpedo
    // shot down to zero before arming doesn't go off.
    OnCollision(&projectile, vcPoint);
    if (m_nArmed && m_fHP <= 0.0f)
        Detonate();
}

// Places a torpedo 10 ahead of the camera and 5 lower, moving along the view at 20. It bypasses
// Launch, so it has no launcher, target or replica. Returns null without a camera or a scene root.
CTorpedo* SpawnTorpedoAtCamera()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera || !CRootObject::Current())
        return nullptr;
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    // The ammo table may not have been read yet, and the lookup below depends on it.
    if (!pManager->IsLoaded())
        pManager->Load();
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType("Elco_Torpedo");
    const CAmmoTypeManager::AMMO_PARAMS params;
    const float3 f = pCamera->GetLookVector();
    const float3 vcPosition = pCamera->GetEyePosition() + f * 10.0f - float3{0.0f, 5.0f, 0.0f};
    return new CTorpedo(params, ammo, vcPosition, f, f * 20.0f, f, GameTime(), 0.0f, 0.0f);
}
