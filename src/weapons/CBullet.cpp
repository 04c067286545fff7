/*
 * Carries a pooled bullet's state from launch to impact: whose shot it is, its tracer, its
 * explosion and its impact effects. Launch resets the object for a new shot and has to come before
 * SetShooter, which counts the shot in a vessel's statistics once. A ray hit ends the tracer and
 * may detonate the round, and striking a known material plays a sound and perhaps a particle
 * effect. The shooter is held through an object pointer and checked for being alive before use,
 * since it may die while the bullet flies.
 */
#include "weapons/CBullet.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/MissionNavalStats.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "weapons/CExplosion.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstring>

const char CBullet::TYPEID[] = "CBullet::TYPEID";

namespace {

// Calibres below this count as machine-gun rounds in the statistics.
constexpr float kSmallCalibre = 0.05f;
// Gives the impact point some size in the view test, so an effect just outside the edge of the
// view is not rejected by its centre alone.
constexpr float kImpactCullRadius = 0.2f;

float GameTime()
{
    return CurrentFrame().fGameTime;
}

// v / |v|, with the length floored at 1e-20 so that zero stays zero.
float3 UnitOrZero(const float3& v)
{
    return v * (1.0f / std::max(Length(v), 1e-20f));
}

// Whether the current camera's view may hold a sphere at the point; without
// a camera nothing is rejected.
bool MayBeSeen(const float3& vcPoint, float fRadius)
{
    const FrameValues& frame = CurrentFrame();
    // The camera is asked about a point relative to the frame's origin, so the world position is
    // shifted first.
    return !frame.pCamera || frame.pCamera->IsSphereVisibleRelative(vcPoint - frame.vcOrigin, fRadius) == 0;
}

// Rows b, t, n around the normal: t across the axis along which the normal
// is smallest, b across both.
float4x3 ImpactFrame(const float3& n, const float3& vcPoint)
{
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // Crossing with the axis least aligned to the normal avoids a near-zero product. For the
    // normal (0, 1, 0) the x axis is chosen, t becomes (0, 0, -1) and b (-1, 0, 0).
    float3 h{0.0f, 1.0f, 0.0f};
    if (ax <= ay && ax <= az)
        h = float3{1.0f, 0.0f, 0.0f};
    else if (az < ay)
        h = float3{0.0f, 0.0f, 1.0f};
    const float3 t = UnitOrZero(Cross(n, h));
    const float3 b = UnitOrZero(Cross(n, t));
    return float4x3{b, t, n, vcPoint};
}

} // namespace

CBullet::CBullet(int32_t nPoolIndex)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_BULLET)
    , m_nPoolIndex(nPoolIndex)
{
    m_pTypeId = TYPEID;
}

CBullet::~CBullet() = default;

// Clears what the previous shot left in this pooled object, such as the shooter, the counted flag
// and the cached material. The type is kept by pointer, so it must outlive the flight.
void CBullet::Launch(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcVelocity,
                     float fMass, float fLaunchTime, const CAmmoTypeManager::AMMO_PARAMS& params)
{
    m_fFlownOffset = 0.0f;
    m_fRayMargin = kRayMargin;
    m_vcPosition = vcPosition;
    m_vcVelocity = vcVelocity;
    m_pAmmo = &ammo;
    m_fLifetime = ammo.lifetime;
    // An absolute game time: a lifetime of 5 launched at 100 expires at 105.
    m_fExpiryTime = m_fLifetime + fLaunchTime;
    m_fLastUpdateTime = fLaunchTime;
    m_fStep = 0.0f;
    m_fMass = fMass;
    m_nShotCounted = 0;
    // Forces the first impact of this shot to classify its material afresh.
    m_nMaterialKind = kUnclassified;
    m_bDetonated = 0;
    m_bInWater = 0;
    m_fTracerStartTime = 0.0f;
    m_pShooter.Reset();
    m_pShooterStats = nullptr;
    m_bArmed = false;
    m_bNetworkCopy = false;
    m_fArmorFactor = 1.0f;
    m_params = params;
    m_mxLocal.SetTranslation(vcPosition);
}

// Besides filtering out a dead shooter it drops the pointer, so later calls return null at once.
// GetOwner makes the same check but is const and leaves the pointer alone.
CAbstractInteractiveObject* CBullet::GetLiveShooter()
{
    auto* pShooter = static_cast<CAbstractInteractiveObject*>(m_pShooter.Get());
    if (pShooter && !IsWorldObjectAlive(pShooter)) {
        m_pShooter.Reset();
        return nullptr;
    }
    return pShooter;
}

CAbstract3DObject* CBullet::GetOwner() const
{
    auto* pShooter = static_cast<CAbstractInteractiveObject*>(m_pShooter.Get());
    return pShooter && IsWorldObjectAlive(pShooter) ? pShooter : nullptr;
}

CAbstractInteractiveObject* CBullet::GetTarget() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void CBullet::SetShooter(CAbstractInteractiveObject* pShooter)
{
    // The type test is what makes the cast to CNavalObject valid. Setting the same live shooter
    // again skips the statistics, and so does a shooter that is no vessel.
    if (pShooter && pShooter != GetLiveShooter() && pShooter->GetTypeId() == WorldTypeIds::kNaval) {
        auto* pVessel = static_cast<CNavalObject*>(pShooter);
        CMissionNavalStats* pStats = pVessel->GetStatsRecord();
        // Set even when the vessel has no statistics record, so handing the bullet to another
        // vessel later does not count the shot a second time.
        if (!m_nShotCounted) {
            m_nShotCounted = 1;
            if (pStats) {
                // A calibre of 0.0127 goes to entry 0; 0.05 and above, or a bullet with no type,
                // goes to entry 1.
                const uint32_t dwEntry = m_pAmmo && m_pAmmo->calibre < kSmallCalibre ? 0u : 1u;
                if (dwEntry < pStats->bulletsTotal.GetSize())
                    ++pStats->bulletsTotal[dwEntry];
                pVessel->UpdateMissionStats();
            }
        }
        m_pShooterStats = pStats;
    }
    m_pShooter.Reset(pShooter);
}

void CBullet::StartTracer(bool bTracerShot, bool bDelayed, float fTime)
{
    if (bTracerShot && bDelayed) {
        // A delayed tracer is only scheduled here, with no tracer added yet; zero in this field
        // means that none is pending.
        m_fTracerStartTime = fTime + kTracerDelay;
        return;
    }
    // A handle of -1 means no tracer exists, so a repeated call does not add a second one.
    if (m_hTracer == -1)
        AddTracer(bTracerShot, fTime);
    m_fTracerStartTime = 0.0f;
}

void CBullet::Release()
{
    // Index 0 is released each time because the list shrinks with every release; counting upwards
    // would skip children.
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    EndTracer(GameTime());
    DetachFromParent();
}

bool CBullet::OnRayHit(float fMomentum, const float3& vcPoint)
{
    EndTracer(GameTime());
    // The momentum must exceed the sensitivity: with a sensitivity of 50, a hit of 50 leaves the
    // round whole and 51 sets it off. A type without an explosive charge never detonates this way.
    if (m_pAmmo && m_pAmmo->explosion > 0.0f && fMomentum > m_pAmmo->detonator_sensitivity)
        Detonate(vcPoint, false);
    return false;
}

bool CBullet::Detonate(const float3& vcPoint, bool bWithEffect)
{
    if (m_bDetonated)
        return false;
    EndTracer(GameTime());
    // Set before anything is created, so a bullet explodes at most once per launch, even when
    // several hits are reported.
    m_bDetonated = 1;
    if (!m_pAmmo)
        return false;
    const CAmmoTypeManager::AMMO_TTX& ammo = *m_pAmmo;
    CExplosion* pExplosion = nullptr;
    // The explicit radii and impact take precedence; the single explosion figure is used only when
    // no maximum impact is given. With neither there is no explosion object, though the visual
    // effect below may still start.
    if (ammo.explosion_max_impact > 0.0f)
        pExplosion = new CExplosion(vcPoint, ammo.explosion_min_radius, ammo.explosion_max_radius,
                                    ammo.explosion_max_impact, CExplosion::kBullet);
    else if (ammo.explosion > 0.0f)
        pExplosion = new CExplosion(vcPoint, ammo.explosion, CExplosion::kBullet);
    if (pExplosion) {
        pExplosion->SetRelation(m_relation);
        // Passes the shooter only while it is alive, so the explosion is not handed a dead
        // attacker.
        pExplosion->SetAttacker(GetLiveShooter());
    }
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // The amplitude serves as a height limit for the visual effect: at 0.5, a burst at height 0.4
    // shows none and one at 0.6 does. Without water the limit is 0. The explosion itself is not
    // affected.
    const float fWaves = pWater ? pWater->m_fAmplitude : 0.0f;
    if (bWithEffect && !ammo.explosion_effect.IsEmpty() && vcPoint.y > fWaves)
        if (CRootObject* pRoot = CRootObject::Current())
            StartObjectParticleEffect(pRoot, ammo.explosion_effect, float3{1.0f, 1.0f, 1.0f}, vcPoint, 1);
    return false;
}

void CBullet::PlayImpactEffects(const float3& vcPoint, const StringA& sMaterial, const float3& vcNormal)
{
    // Classified once per launch: later impacts reuse the first result whatever material they
    // pass. The search is case-sensitive and takes Metal before Wood before Glass, so a name
    // containing both Metal and Wood counts as metal.
    if (m_nMaterialKind == kUnclassified) {
        const char* pszName = sMaterial.c_str();
        m_nMaterialKind = std::strstr(pszName, "Metal")  ? kMetal
                          : std::strstr(pszName, "Wood") ? kWood
                          : std::strstr(pszName, "Glass") ? kGlass
                                                          : kOtherMaterial;
    }
    if (m_nMaterialKind == kOtherMaterial || !m_pAmmo)
        return;
    const CAmmoTypeManager::AMMO_TTX& ammo = *m_pAmmo;
    const StringA& sEffect = m_nMaterialKind == kMetal  ? ammo.metal_clash_effect
                             : m_nMaterialKind == kWood ? ammo.wood_clash_effect
                                                        : ammo.glass_clash_effect;
    const int nSound = m_nMaterialKind == kMetal  ? CAmmoTypeManager::kMetal
                       : m_nMaterialKind == kWood ? CAmmoTypeManager::kWood
                                                  : CAmmoTypeManager::kGlass;
    CParticleEmitter* pEffect = nullptr;
    CRootObject* pRoot = CRootObject::Current();
    // Only the particles are subject to the view test; the sound below plays even when the impact
    // is off screen.
    if (!sEffect.IsEmpty() && pRoot && MayBeSeen(vcPoint, kImpactCullRadius))
        pEffect = StartParticleEffectAt(sEffect, vcPoint, pRoot);
    CAmmoTypeManager::GetInstance()->PlayClashSound(nSound, ammo, vcPoint);
    if (!pEffect)
        return;
    // Turns the effect so that its third axis follows the surface normal; the position is repeated
    // because the whole matrix is replaced.
    pEffect->SetLocalMatrix(ImpactFrame(vcNormal, vcPoint));
    // Attached only when it does not already hang under the root, and before it is started.
    if (pEffect->GetParent() != pRoot)
        pRoot->AttachChild(pEffect);
    pEffect->Start(-1.0f, 1, true);
}
