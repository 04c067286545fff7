/*
 * Gives a world object hit points, damage, motion tracking, level of detail, visibility to each
 * side and the player's focus. Each frame the base update runs first and velocity and direction
 * are derived after it. Explosions, bullets and collisions pass through the armour, then lower the
 * hit points and emit the damage signal. Sightings are kept in a looker list from which the level
 * of each side is rebuilt, while focus is shared between objects through two static holders.
 * Saving needs object pointers turned into ids beforehand, and loading needs the ids turned back
 * into pointers afterwards.
 */
#include "world/CAbstractInteractiveObject.h"

#include "core/LoadedValues.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "config/ProfileManager.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Descs.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kInteractiveVelocitySamples = 5;
constexpr uint32_t kInteractiveResetSamples = 16;
// Compared and counted down in units of the frame step; OnCollision sets it and Repair uses it up
// before healing again.
constexpr float kInteractiveRepairDelay = 5.0f;
// Tested before a step is added, so the accumulated time can pass this by up to one frame step.
constexpr float kInteractiveMaxLighting = 10.0f;

float3 NormalisedInteractive(const float3& v)
{
    // The floor on the length means a zero vector comes back as zero instead of dividing by zero,
    // so callers must not count on a unit result.
    const float fLength = std::max(std::sqrt(LengthSq(v)), 1e-20f);
    return v / fLength;
}

// Accepts null and an actor without an SDK object, so the result of GetActor(0) can be passed in
// unchecked.
bool IsDynamicInteractiveActor(const CPhysActor* pActor)
{
    return pActor && pActor->GetSDKActor() && pActor->GetSDKActor()->isDynamic();
}

float InteractiveCollisionFactor(bool bEnemy)
{
    // Without a profile manager or a current profile the factor is 1, which leaves collision
    // damage unscaled.
    CProfileManager* pManager = CProfileManager::HasInstance() ? CProfileManager::Instance() : nullptr;
    RefPtr<CProfile> pProfile = pManager ? pManager->GetCurrentProfile() : RefPtr<CProfile>();
    return pProfile ? pProfile->GetData().userOptions.GetCollisionDamageFactor(bEnemy ? 1 : 0) : 1.0f;
}

} // namespace

ObjectPtr& CAbstractInteractiveObject::FocusHolder()
{
    // Built on the first call, so the holder is ready whatever order static objects are
    // initialised in. It is returned by reference because SetFocus resets it in place.
    static ObjectPtr s_focus;
    return s_focus;
}

ObjectPtr& CAbstractInteractiveObject::SubFocusHolder()
{
    static ObjectPtr s_subFocus;
    return s_subFocus;
}

CAbstractInteractiveObject::CAbstractInteractiveObject(int nCollisionGroup)
    : m_physModel(std::make_unique<CPhysModel>(nCollisionGroup))
{
    m_velocityHistory.SetSize(kInteractiveVelocitySamples);
    m_physModel->SetOwner(this);
    WorldObjectRegistry::Register(WorldObjectRegistry::kAll, this);
}

CAbstractInteractiveObject::~CAbstractInteractiveObject()
{
    // Leaves the registry first, so that no lookup there can find the object while its physics
    // model is being released.
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kAll, this);
    if (m_physModel)
        m_physModel->Release();
    m_physModel.reset();
}

// ---- Frame ------------------------------------------------------------------

bool CAbstractInteractiveObject::Update(const float4x3& mParentWorld)
{
    // UpdateMotion reads the position and the world matrix, so the base class has to run before
    // it, and listeners of signalUpdate then see this frame's velocity. The m_bUpdated flag set
    // here is cleared again by ApplyLights.
    const bool bResult = CAbstract3DObject::Update(mParentWorld);
    UpdateMotion();
    signalUpdate.Emit();
    m_bUpdated = true;
    return bResult;
}

void CAbstractInteractiveObject::UpdateMotion()
{
    const CRootObject* pRoot = CRootObject::Current();
    // While paused, velocity, previous position and history stay as they were, so a pause adds no
    // samples to the history. The direction below is still refreshed.
    if (!(pRoot && pRoot->IsPaused())) {
        const float3 vcPosition = GetPosition();
        CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr;
        const float fStep = CurrentFrame().fStep;
        // Physics is the source for a dynamic actor; otherwise velocity is the distance moved over
        // the step, so 2 units in a step of 0.04 give 50. With a step under 0.000001 the last
        // velocity is kept, since dividing would blow it up.
        if (IsDynamicInteractiveActor(pActor))
            m_velocity = pActor->GetLinearVelocity();
        else if (fStep >= 0.000001f)
            m_velocity = (vcPosition - m_prevPos) / fStep;
        // Stored even when physics gave the velocity, so that an actor which stops being dynamic
        // does not show a false jump on its next frame.
        m_prevPos = vcPosition;
        m_velocityHistory.Push(m_velocity);
    }
    // Row 2 is the forward axis; normalising removes any scale the matrix carries.
    m_direction = NormalisedInteractive(m_mxWorld.Row(2));
}

void CAbstractInteractiveObject::ApplyLights(const LightList& lights)
{
    m_bUpdated = false;
    CAbstract3DObject::ApplyLights(lights);
}

int32_t CAbstractInteractiveObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    // Runs ahead of the omit check, so an object kept out of rendering still has its frustum state
    // and level updated in these passes.
    if ((camera.GetPassFlags() & 0xF) != 0)
        UpdateLod(camera);
    return m_bOmitAddToRenderCycle ? 0 : CAbstract3DObject::AddToRenderCycle(camera, nVisibility, nLod);
}

void CAbstractInteractiveObject::UpdateLod(ICamera& camera)
{
    // A zero radius switches off both frustum tracking and level selection.
    if (m_fBoundingRadius == 0.0f)
        return;
    const float3 vcCentre = m_mxWorld.Translation();
    // A result of 0 from the camera is taken as visible. The test uses the world matrix, which
    // SetPosition keeps relative to the frame origin, while the size measure below takes
    // GetPosition; the two must not be swapped.
    const int32_t bInFrustum = camera.IsSphereVisibleRelative(vcCentre, m_fBoundingRadius) == 0 ? 1 : 0;
    if (bInFrustum != m_bInFrustrum) {
        m_bInFrustrum = bInFrustum;
        OnVisibilityChanged();
    }
    if (!m_bInFrustrum || m_lodTreshold.GetSize() == 0)
        return;
    // The first threshold exceeded wins, so the list has to run from large to small. With 100, 50,
    // 20 a measure of 60 gives level 1, exactly 50 gives level 2, and 10 gives level 3, one past
    // the last index.
    const float fMeasure = camera.GetProjectedSize(GetPosition(), m_fBoundingRadius);
    uint32_t dwLevel = m_lodTreshold.GetSize();
    for (uint32_t i = 0; i < m_lodTreshold.GetSize(); ++i) {
        if (fMeasure > m_lodTreshold[i]) {
            dwLevel = i;
            break;
        }
    }
    if (dwLevel != m_curLodLevel) {
        // The new level is stored before the callback, so an override of OnLodChanged already
        // reads the new value from the member and gets the old one as its argument.
        const uint32_t dwOld = m_curLodLevel;
        m_curLodLevel = dwLevel;
        OnLodChanged(dwOld, dwLevel);
    }
}

float CAbstractInteractiveObject::GetDistanceToCamera(ICamera& camera)
{
    // Measured to the surface of the bounding sphere, and 0 when the eye is inside it.
    const float fDistance = std::sqrt(LengthSq(camera.GetEyePosition() - GetPosition())) - m_fBoundingRadius;
    return std::max(fDistance, 0.0f);
}

bool CAbstractInteractiveObject::IsShown() const
{
    // Asks up the parent chain; an object with no parent counts as shown. SetFocus does nothing
    // unless this is true.
    return m_pParent ? m_pParent->IsShown() : true;
}

float3 CAbstractInteractiveObject::GetVelocity() const
{
    // A dynamic actor is asked directly, so the value can be newer than m_velocity, which dates
    // from the last unpaused update.
    CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr;
    return IsDynamicInteractiveActor(pActor) ? pActor->GetLinearVelocity() : m_velocity;
}

float CAbstractInteractiveObject::GetMaxPhysicalSpeed() const
{
    return m_pParent ? (m_pParent->IsShown() ? 1.0f : 0.0f) : 0.0f;
}

void CAbstractInteractiveObject::UpdatePhysicsBounds()
{
    if (m_bPhysBoundsFrozen || !m_physModel)
        return;
    m_vcPhysBounds = m_physModel->GetBounds();
    // Bounds are refreshed on each call until their z extent passes 1, and are then kept for good.
    // An extent of 0.4 is replaced next time, one of 12 stays.
    if (m_vcPhysBounds.m_vcMax.z - m_vcPhysBounds.m_vcMin.z > 1.0f)
        m_bPhysBoundsFrozen = true;
}

void CAbstractInteractiveObject::SetPosition(const float3& p)
{
    GetLocalPosition() = p;
    // The world matrix is patched at once, less the frame origin, so code that reads it before the
    // next Update already finds the object in its new place.
    m_mxWorld.SetTranslation(p - CurrentFrame().vcOrigin);
}

void CAbstractInteractiveObject::SetDirection(const float3& d)
{
    const float3 dir = NormalisedInteractive(d);
    const float3 vcPosition = m_mxLocal.Translation();
    m_mxLocal = BuildDirectionMatrix(vcPosition - dir, vcPosition, {0.0f, 1.0f, 0.0f});
    // Only the three rotation rows are copied. The world translation is relative to the frame
    // origin, and taking row 3 of the local matrix would shift the object by that origin.
    for (int r = 0; r < 3; ++r)
        m_mxWorld.SetRow(r, m_mxLocal.Row(r));
    m_direction = dir;
}

// ---- Damage -----------------------------------------------------------------

void CAbstractInteractiveObject::TakeDamage(float fAmount, const float3& vcPoint)
{
    (void)vcPoint;
    if (m_bDamageLocked)
        return;
    // The factor starts at 0.8 and grows with the draw: a hit of 100 takes 80 points on a draw of
    // 0 and about 100 on a draw of 32767. Hit points stop at 0.
    const float fSpread = 0.8f + 6.1037017e-06f * static_cast<float>(os::Random::Next());
    m_fHP = std::max(m_fHP - fAmount * fSpread, 0.0f);
    OnDamageChanged();
}

float CAbstractInteractiveObject::GetDamage() const
{
    // Without initial hit points the object is whole, never NaN.
    return m_fInitialHP > 0.0f ? m_fHP / m_fInitialHP : 1.0f;
}

void CAbstractInteractiveObject::OnDamageChanged()
{
    if (m_bDamageLocked)
        return;
    // The clamp keeps the value within what an int can hold, but it lets NaN through, hence the
    // second test, which reports NaN as 0. For example, 350 of 400 points is 87.5 and is sent as
    // 88.
    const float fPercent = std::clamp(GetDamage() * 100.0f, -1.0e6f, 1.0e6f);
    signalReceiveDamage.Emit(static_cast<int>(std::lround(std::isfinite(fPercent) ? fPercent : 0.0f)));
}

void CAbstractInteractiveObject::Repair(float fRate)
{
    if (m_bDamageLocked)
        return;
    const float fStep = CurrentFrame().fStep;
    // A call that finds delay left only counts it down and heals nothing, so healing starts on the
    // call after the delay has run out.
    if (m_fRepairStartingTime > 0.001f) {
        m_fRepairStartingTime -= fStep;
        return;
    }
    // Heals a share of the initial hit points: with 1000 initial points and a rate of 2, that is
    // 10 points per unit of time. The cap stops at the initial value, and the signal is sent on
    // each healing call, even at full strength.
    m_fHP = std::min(m_fHP + fStep * fRate * 0.005f * m_fInitialHP, m_fInitialHP);
    OnDamageChanged();
}

void CAbstractInteractiveObject::SetInitialHPFraction(float f)
{
    // Computed from the physical value, so repeated calls do not compound. Hit points are cut to
    // the new limit but not raised with it: from 800 of 1000, a fraction of 0.5 gives 500, and
    // going back to 1 leaves 500.
    m_fInitialHP = m_fPhysicalInitialHP * f;
    m_fHP = std::min(m_fHP, m_fInitialHP);
}

void CAbstractInteractiveObject::SetDead(bool bDead)
{
    if (m_bDamageLocked)
        return;
    m_bDead = bDead;
    signalDeath.emit();
}

CAbstractInteractiveObject* CAbstractInteractiveObject::AsLivingWorldObject(CAbstract3DObject* pObject)
{
    // Null, an object of another class and one that is no longer alive all come back as null, so
    // callers need just one test.
    auto* pInteractive = dynamic_cast<CAbstractInteractiveObject*>(pObject);
    return pInteractive && IsWorldObjectAlive(pInteractive) ? pInteractive : nullptr;
}

void CAbstractInteractiveObject::OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint)
{
    if (!pExplosion || m_bDamageLocked)
        return;
    CAbstractInteractiveObject* pOwner = pExplosion->GetAttacker();
    const int32_t nKind = pExplosion->GetKind();
    // The counted mark belongs to the explosion, so one blast that reaches several objects is
    // entered in the statistics once.
    if ((nKind == 3 || nKind == 4) && !pExplosion->IsCounted()) {
        // In the attacker's record, else in the explosion's own (a torpedo
        // carries its launcher's).
        if (!(pOwner && pOwner->CountHitInMissionStats()))
            pExplosion->CountHit();
        pExplosion->SetCounted();
    }
    // An explosion without an attacker leaves the earlier attacker on record.
    if (pOwner)
        SetLastAttacker(pOwner);
    // The armour works on the explosion itself, so it has to come before the damage is read for
    // its effect to show in the amount.
    m_armor.ApplyToExplosion(pExplosion);
    const float fDamage =
        nKind == CArmor::kDirectHit ? pExplosion->GetDirectHitDamage(vcPoint) : pExplosion->GetDamageAt(vcPoint);
    TakeDamage(fDamage, vcPoint);
}

void CAbstractInteractiveObject::OnBulletHit(IBulletHit* pBullet, const float3& vcPoint)
{
    if (!pBullet || m_bDamageLocked)
        return;
    // Set without a test, so unlike an explosion, a bullet with no shooter clears the recorded
    // attacker.
    SetLastAttacker(pBullet->GetShooter());
    m_armor.ApplyToBullet(pBullet);
    const float fSpeedSq = LengthSq(pBullet->GetVelocity());
    // Kinetic energy times the armour factor, read after the armour has been applied and rounded
    // up. Mass 0.5, speed 10 and factor 0.5 give 12.5, so 13 before the random spread.
    const float fDamage = std::ceil(std::fabs(0.5f * pBullet->GetAmmoMass() * pBullet->GetArmorFactor() * fSpeedSq));
    TakeDamage(fDamage, vcPoint);
}

void CAbstractInteractiveObject::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    if (!pOther || m_bDamageLocked)
        return;
    // Only a living owner gets the hit counted and becomes the last attacker; otherwise the
    // earlier attacker stays and AreEnemies is given null.
    CAbstractInteractiveObject* pOwner = AsLivingWorldObject(pOther->GetOwner());
    if (pOwner) {
        pOwner->CountHitInMissionStats();
        SetLastAttacker(pOwner);
    }
    m_armor.ApplyToCollision(pOther);
    // Rounded up before the profile factor is applied: an energy of 12.5 becomes 13, and a factor
    // of 0.5 makes it 6.5.
    const float fDamage = std::ceil(GetKineticEnergy(pOther)) * InteractiveCollisionFactor(AreEnemies(this, pOwner));
    TakeDamage(fDamage, vcPoint);
    // Each collision restarts the full wait before Repair heals again; bullets and explosions
    // leave a running wait alone.
    m_fRepairStartingTime = kInteractiveRepairDelay;
}

float CAbstractInteractiveObject::GetKineticEnergy(const IWeaponHit* pObject)
{
    if (!pObject)
        return 0.0f;
    return std::fabs(0.5f * pObject->GetMass() * pObject->GetArmorFactor() * LengthSq(pObject->GetVelocity()));
}

void CAbstractInteractiveObject::SetLastAttacker(CAbstract3DObject* pObject)
{
    m_pLastAttacker.Reset(pObject);
}

CAbstract3DObject* CAbstractInteractiveObject::GetLastAttacker() const
{
    // Checked at each read, because the attacker may have died since the hit was recorded.
    return AsLivingWorldObject(m_pLastAttacker.Get());
}

int32_t CAbstractInteractiveObject::GetCollisionGroup() const
{
    return m_physModel ? m_physModel->m_nCollisionGroup : 0;
}

void CAbstractInteractiveObject::UpdateSearchLight()
{
    const float fStep = CurrentFrame().fStep;
    // The flag lasts for one call: whoever lights the object must set it again before the next, or
    // the time starts to fall at the same rate it rose.
    if (m_bLighted) {
        m_bLighted = false;
        if (m_fAccumulatedLightingTime < kInteractiveMaxLighting)
            m_fAccumulatedLightingTime += fStep;
    } else if (m_fAccumulatedLightingTime > 0.0f) {
        m_fAccumulatedLightingTime -= fStep;
    }
}

void CAbstractInteractiveObject::DisableCollisionWith(const CAbstractInteractiveObject* pOther) const
{
    if (!pOther || !m_physModel || !pOther->m_physModel)
        return;
    // Only the first actor of each model is paired, and nothing happens if either is absent.
    CPhysActor* pMine = m_physModel->GetActor(0);
    CPhysActor* pTheirs = pOther->m_physModel->GetActor(0);
    if (pMine && pTheirs)
        PhysicsAPI::Instance().IgnorePair(pMine, pTheirs);
}

void CAbstractInteractiveObject::ResetVelocityHistory()
{
    m_velocityHistory.SetSize(kInteractiveResetSamples);
}

// ---- Sides and sight ----------------------------------------------------------

void CAbstractInteractiveObject::SetRelation(int32_t nRelation)
{
    m_relation = nRelation;
    // A friend is fully visible to its own side at once; other relations get their level at the
    // next UpdateRelations.
    if (nRelation == RELATION_FRIEND)
        m_eSideVisibility[RELATION_FRIEND] = 2;
}

int32_t CAbstractInteractiveObject::GetSideVisibility(int32_t nSide) const
{
    // Level 2 means a reporting looker sees the object now or the side is its own, 1 that the side
    // has a reporting looker which is not looking, 0 neither. A side out of range reads as 0,
    // which also covers an unset relation in IsVisibleToMySide.
    return nSide >= 0 && nSide < kSides ? m_eSideVisibility[nSide] : 0;
}

bool CAbstractInteractiveObject::IsVisibleToMySide(const CAbstractInteractiveObject* pOther) const
{
    return pOther && pOther->GetSideVisibility(m_relation) == 2;
}

CAbstractInteractiveObject* CAbstractInteractiveObject::GetLooker(uint32_t i) const
{
    return i < m_lookers.GetSize() ? dynamic_cast<CAbstractInteractiveObject*>(m_lookers[i].pObject.Get()) : nullptr;
}

void CAbstractInteractiveObject::SetAggressor(CAbstractInteractiveObject* pObject, bool bLooking)
{
    if (!pObject)
        return;
    // One entry per object: a known looker has just its flag changed, and the side levels follow
    // at the next UpdateRelations. A new one triggers the rebuild right away.
    for (uint32_t i = 0; i < m_lookers.GetSize(); ++i) {
        if (m_lookers[i].pObject.Get() == pObject) {
            m_lookers[i].bLooking = bLooking;
            return;
        }
    }
    Looker* pLooker = m_lookers.AddNew();
    pLooker->pObject.Reset(pObject);
    pLooker->bLooking = bLooking;
    UpdateRelations();
}

void CAbstractInteractiveObject::RemoveAggressor(CAbstractInteractiveObject* pObject)
{
    // Stopping at the first match is enough, since SetAggressor does not add an object twice.
    for (uint32_t i = 0; i < m_lookers.GetSize(); ++i) {
        if (m_lookers[i].pObject.Get() == pObject) {
            m_lookers.RemoveAt(i);
            break;
        }
    }
    UpdateRelations();
}

void CAbstractInteractiveObject::UpdateRelations()
{
    // Levels are rebuilt from zero, because otherwise a side would keep its level after its last
    // looker had gone.
    for (int32_t& nLevel : m_eSideVisibility)
        nLevel = 0;
    if (m_relation >= 0 && m_relation < kSides)
        m_eSideVisibility[m_relation] = 2;
    const CAbstractInteractiveObject* pPlayer = WorldServices::Get().GetPlayerUnit();
    const bool bRadioOk = !pPlayer || pPlayer->IsRadioEnabled();
    uint32_t i = 0;
    // The index moves on only past a kept entry; after a removal another entry sits at the same
    // index and must be examined too.
    while (i < m_lookers.GetSize()) {
        const CAbstractInteractiveObject* pLooker = GetLooker(i);
        if (!pLooker || !IsWorldObjectAlive(pLooker) || pLooker->IsDead()) {
            m_lookers.RemoveAt(i);
            continue;
        }
        // An enemy reports through its own radio alone. Any other looker also needs the player's
        // radio to work, except the player's own unit, which reports regardless. With no player
        // unit, that radio counts as working.
        const bool bRadio = pLooker->IsRadioEnabled();
        const bool bReports = pLooker->GetRelation() == RELATION_ENEMY ? bRadio
                                                                         : (bRadioOk && bRadio) || pLooker == pPlayer;
        const int32_t nSide = pLooker->GetRelation();
        if (bReports && nSide >= 0 && nSide < kSides) {
            // A looker that is not looking can raise 0 to 1 but does not lower a 2, so the result
            // does not depend on the order of the list.
            if (m_lookers[i].bLooking)
                m_eSideVisibility[nSide] = 2;
            else if (m_eSideVisibility[nSide] == 0)
                m_eSideVisibility[nSide] = 1;
        }
        ++i;
    }
    const CRootObject* pRoot = WorldServices::Get().GetMissionRoot();
    const ICamera* pCamera = pRoot ? pRoot->GetCamera() : nullptr;
    if (!pCamera)
        return;
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    const float fFog = pEnvironment ? pEnvironment->GetFogSize() : 0.0f;
    // The flag has hysteresis: it turns on when friends see the object fully and it is inside the
    // fog distance, and off when neither holds. In the mixed cases it keeps its value, which
    // avoids flicker at the edge. Without an environment the fog distance is 0 and nothing counts
    // as near.
    const bool bNear = std::sqrt(LengthSq(GetPosition() - pCamera->GetEyePosition())) < fFog;
    if (m_eSideVisibility[RELATION_FRIEND] == 2 && bNear)
        m_bNearCamera = true;
    else if (m_eSideVisibility[RELATION_FRIEND] < 2 && !bNear)
        m_bNearCamera = false;
}

bool CAbstractInteractiveObject::IsObjectVisible(const CAbstractInteractiveObject* pOther) const
{
    if (!pOther)
        return false;
    // Squared distances save the root, and the small tolerance lets an object exactly at the look
    // distance count. The range is this object's own, so the answer can differ when asked the
    // other way round.
    const float fDistanceSq = LengthSq(pOther->GetPosition() - GetPosition());
    const float fLookSq = m_fLookDistance * m_fLookDistance;
    return fDistanceSq < fLookSq || std::fabs(fDistanceSq - fLookSq) < 0.000001f;
}

bool CAbstractInteractiveObject::CheckLineOfSight(const CAbstractInteractiveObject* pOther, uint32_t dwMask) const
{
    if (!pOther)
        return false;
    const float3 vcFrom = GetPosition();
    const float3 vcRay = pOther->GetPosition() - vcFrom;
    const float fDistance = std::sqrt(LengthSq(vcRay));
    // Objects nearly in the same place give no line of sight; the test also keeps the division
    // below away from zero.
    if (fDistance < 0.01f)
        return false;
    rigid::RaycastHit hit;
    // Just the closest hit is judged: hitting nothing, this object or the target means a clear
    // view.
    const CPhysActor* pActor = PhysicsAPI::Instance().RaycastClosest(vcFrom, vcRay / fDistance, fDistance, dwMask, hit);
    if (!pActor)
        return true;
    const auto* pHit = dynamic_cast<const CAbstractInteractiveObject*>(pActor->GetOwner());
    if (pHit == this || pHit == pOther)
        return true;
    // An island standing for this object's own base does not block it.
    return pHit && pHit->GetIslandBase() == this;
}

bool CAbstractInteractiveObject::HasLineOfSight(const float3& vcPoint, uint32_t dwMask) const
{
    const float3 vcFrom = GetPosition();
    const float3 vcRay = vcPoint - vcFrom;
    const float fDistance = std::sqrt(LengthSq(vcRay));
    // Written as a negation so that a NaN distance also leaves here instead of reaching the ray
    // cast.
    if (!(fDistance > 0.0f))
        return true;
    rigid::RaycastHit hit;
    // Unlike CheckLineOfSight, any hit blocks, this object's own body included, so the mask has to
    // leave out whatever should not count.
    return PhysicsAPI::Instance().RaycastClosest(vcFrom, vcRay / fDistance, fDistance, dwMask, hit) == nullptr;
}

bool CAbstractInteractiveObject::IsInCameraView(float fRadius) const
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    float4x4 mViewProj;
    if (!pCamera || !pCamera->GetViewProjection(mViewProj))
        return false;
    const float4 h = Transform(float4(m_mxLocal.Translation(), 1.0f), mViewProj);
    // A point at or behind the eye plane would be mirrored by the division and could look centred.
    if (h.w <= 0.0f)
        return false;
    // Scales each axis to percent of the screen measured from its centre, with the edges at 50. A
    // point at 0.4 and 0.2 becomes 20 and 10; the sum of squares, 500, lies within a radius of 25.
    const float x = h.x / h.w * 0.5f * 100.0f;
    const float y = -h.y / h.w * 0.5f * 100.0f;
    return x * x + y * y <= fRadius * fRadius;
}

bool CAbstractInteractiveObject::IsInTorpedoAngleRange(const float3& vcWorldDirection) const
{
    if (m_torpedoAngleRanges.IsEmpty())
        return false;
    float3x3 mInverse;
    if (!Inverse(m_mxWorld.Rotation(), mInverse))
        return false;
    // Turned into the object's own space, so the ranges rotate with it. A world rotation that
    // cannot be inverted was answered with false above.
    const float3 d = NormalisedInteractive(Transform(vcWorldDirection, mInverse));
    // The angle is 0 along the object's forward axis and 90 along its x axis; negative results are
    // wrapped, so -90 becomes 270. Both limits are exclusive, and a range across 0 has to be given
    // as two, since 350 to 10 matches nothing.
    float fAngle = std::atan2(d.x, d.z);
    if (fAngle < 0.0f)
        fAngle += 6.2831853f;
    fAngle *= 57.29583f;
    for (const CAngleRange& range : m_torpedoAngleRanges)
        if (range.min_angle < fAngle && fAngle < range.max_angle)
            return true;
    return false;
}

// ---- Focus ----------------------------------------------------------------------

namespace {

// One object has the player's focus at a time: the holder loses it, with its
// focused owners up to (not including) an owner of this object. An owner
// handing the focus down to its sub-focused object keeps its own.
void TakeFocusFromHolder(CAbstractInteractiveObject& taker)
{
    auto* pHolder = dynamic_cast<CAbstractInteractiveObject*>(CAbstractInteractiveObject::FocusHolder().Get());
    // Nothing is taken if the holder is the taker or one of its owners, or if the holder is just
    // handing focus down.
    if (!pHolder || taker.IsSelfOrAncestor(pHolder) || pHolder->GetSubfocusedObject() == &taker)
        return;
    CAbstractInteractiveObject* pTop = pHolder;
    // Climbs from the holder and remembers the highest focused owner that the taker does not
    // share.
    for (CAbstract3DObject* p = pHolder->GetParent(); p && !taker.IsSelfOrAncestor(p); p = p->GetParent())
        if (auto* pOwner = dynamic_cast<CAbstractInteractiveObject*>(p); pOwner && pOwner->IsInFocus())
            pTop = pOwner;
    // Dropping the top one passes the loss down through the sub-focused objects. The holder is
    // then dropped by itself if that chain did not reach it.
    pTop->SetFocus(false);
    if (pHolder != pTop && pHolder->IsInFocus() && CAbstractInteractiveObject::FocusHolder().Get() == pHolder)
        pHolder->SetFocus(false);
}

} // namespace

void CAbstractInteractiveObject::SetFocus(bool bOn)
{
    if (bOn == m_bFocus || !IsShown())
        return;
    // The sub-focused object, or the previous holder, loses focus before this one changes, so
    // listeners get the old object's loss before the new one's gain.
    if (!bOn)
        SetSubfocusedObject(nullptr);
    else
        TakeFocusFromHolder(*this);
    m_bFocus = bOn;
    // Handlers of the gain signal see m_bFocus already set, but FocusHolder still has its earlier
    // content, as it is reset after the signal.
    if (bOn) {
        signalGainFocus.emit();
        FocusHolder().Reset(this);
    } else {
        signalLoseFocus.emit();
        // The holder is emptied only if it still names this object; an owner or a sub-focused
        // object may hold it instead.
        if (FocusHolder().Get() == this)
            FocusHolder().Reset();
    }
}

void CAbstractInteractiveObject::SetSubfocusedObject(CAbstractInteractiveObject* pObject)
{
    if (auto* pPrevious = dynamic_cast<CAbstractInteractiveObject*>(m_pSubfocused.Get()))
        pPrevious->SetFocus(false);
    // Must be stored before SetFocus(true): TakeFocusFromHolder compares the holder's sub-focused
    // object with the taker, and with the old value there this owner would lose its focus.
    m_pSubfocused.Reset(pObject);
    if (pObject)
        pObject->SetFocus(true);
    // Written last, because taking focus from another holder runs this method there with null,
    // which empties the shared sub-focus.
    SubFocusHolder().Reset(pObject);
}

// ---- Fields and saved state -------------------------------------------------------

void CAbstractInteractiveObject::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    RecordField(ar, m_torpedoAngleRanges, "torpedo_angle_range");
    // An object with no hit points is dead the moment it appears.
    constexpr NumberRange kHitPoints{0.001, 1e7};
    // Metres: beyond a few kilometres the camera loses the object.
    constexpr NumberRange kDistance{0.0, 1e4};
    RecordField(ar, m_fPhysicalInitialHP, "initial_hp", kHitPoints);
    RecordField(ar, m_fHP, "hp", kHitPoints);
    RecordField(ar, static_cast<EdaxStruct&>(m_armor), "armor");
    if (m_physModel)
        RecordField(ar, static_cast<EdaxStruct&>(*m_physModel), "phys_model");
    RecordField(ar, m_fExplosionModifier, "explosion_modifier");
    // Written by name, so that a description read and written back keeps its kind.
    StringA sType;
    if (ar.IsWriting())
        sType = *GetObjectTypeName(m_objectType) ? GetObjectTypeName(m_objectType) : "None";
    RecordField(ar, sType, "object_type");
    RecordField(ar, m_lodTreshold, "lod_treshold");
    RecordField(ar, m_fBoundingRadius, "bounding_radius", kDistance);
    RecordField(ar, m_cameraTopConstraint, "camera_top_constraint");
    RecordField(ar, m_cameraBottomConstraint, "camera_bottom_constraint");
    RecordField(ar, m_cameraDistance, "camera_distance", kDistance);
    // Reading only: an absent type becomes "None", and an initial value under 1 is filled from the
    // physical hit points, which must have been read by then.
    if (ar.Has(EDAX_READ)) {
        m_objectType = ObjectTypeFromName(sType.IsEmpty() ? "None" : sType.c_str());
        if (m_fInitialHP < 1.0f)
            m_fInitialHP = m_fPhysicalInitialHP;
    }
}

void CAbstractInteractiveObject::LoadXml(XmlDocument& doc)
{
    CAbstract3DObject::LoadXml(doc);
    // Zero is taken as not given and opens the limit to 90 degrees, so a constraint of exactly 0
    // cannot be set from the file.
    if (m_cameraBottomConstraint == 0.0f)
        m_cameraBottomConstraint = -90.0f;
    if (m_cameraTopConstraint == 0.0f)
        m_cameraTopConstraint = 90.0f;
}

bool CAbstractInteractiveObject::PrepareSave()
{
    // An attacker that is no longer alive is saved as id 0. The looker ids are laid out index for
    // index with the lookers, and TransferState writes those ids, so this has to run before it.
    CAbstractInteractiveObject* pAttacker = AsLivingWorldObject(m_pLastAttacker.Get());
    m_dwEnemyAttackerID = pAttacker ? GetWorldObjectId(pAttacker) : 0;
    m_lookerIds.SetSize(m_lookers.GetSize(), false);
    for (uint32_t i = 0; i < m_lookers.GetSize(); ++i)
        m_lookerIds[i] = GetWorldObjectId(GetLooker(i));
    return true;
}

bool CAbstractInteractiveObject::ResolveAfterLoad()
{
    // Needs the objects named by the ids to exist already. Until this has run the loaded lookers
    // have no object, and UpdateRelations would remove them as dead.
    m_pLastAttacker.Reset(FindWorldObjectById(m_dwEnemyAttackerID));
    const uint32_t dwCount = std::min(m_lookers.GetSize(), m_lookerIds.GetSize());
    for (uint32_t i = 0; i < dwCount; ++i)
        m_lookers[i].pObject.Reset(FindWorldObjectById(m_lookerIds[i]));
    return true;
}

void CAbstractInteractiveObject::CheckLoadedBaseState()
{
    using namespace loadedvalues;
    constexpr const char* kSource = "OBJECTS\\InteractiveObject";
    // Checked first because it is the fallback for the two values below. If it falls to 0 itself,
    // GetDamage reports the object as whole.
    Finite(m_fInitialHP, 0.0f, kSource, "m_fInitialHP");
    Finite(m_fPhysicalInitialHP, m_fInitialHP, kSource, "m_fPhysicalInitialHP");
    Finite(m_fHP, m_fInitialHP, kSource, "m_fHP");
    Finite(m_prevPos, float3{}, kSource, "m_prevPos");
    Finite(m_velocity, float3{}, kSource, "m_velocity");
    Finite(m_direction, float3{0.0f, 0.0f, 1.0f}, kSource, "m_direction");
}

bool CAbstractInteractiveObject::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState || !CAbstract3DObject::TransferState(pState))
        return false;
    const bool bLoad = pState->GetDirection() == SaveLoadSystem::State::Load;
    pState->TransferBool("m_bFocus", &m_bFocus);
    pState->TransferBool("m_bSubFocusingEnabled", &m_bSubFocusingEnabled);
    pState->TransferFloat3("m_prevPos", &m_prevPos);
    pState->TransferFloat3("m_velocity", &m_velocity);
    pState->TransferFloat3("m_direction", &m_direction);
    pState->TransferFloat("m_fHP", &m_fHP);
    pState->TransferFloat("m_fInitialHP", &m_fInitialHP);
    pState->TransferFloat("m_fPhysicalInitialHP", &m_fPhysicalInitialHP);
    // Checked as soon as the values are in, before the rest of the state is read.
    if (bLoad)
        CheckLoadedBaseState();
    pState->TransferInt("m_bInFrustrum", &m_bInFrustrum);
    pState->TransferDword("m_curLodLevel", &m_curLodLevel);
    // No count is stored for the thresholds: loading reads numbered entries until one is absent,
    // so they must be saved without gaps from 0.
    if (bLoad) {
        m_lodTreshold.SetSize(0, false);
        for (uint32_t i = 0;; ++i) {
            float f = 0.0f;
            if (!pState->TransferFloat(FormatString("m_lodTreshold%u", i), &f))
                break;
            m_lodTreshold.Add(f);
        }
    } else {
        for (uint32_t i = 0; i < m_lodTreshold.GetSize(); ++i)
            pState->TransferFloat(FormatString("m_lodTreshold%u", i), &m_lodTreshold[i]);
    }
    pState->TransferFloat("m_fBoundingRadius", &m_fBoundingRadius);
    pState->TransferInt("m_bOmitAddToRenderCycle", &m_bOmitAddToRenderCycle);
    pState->TransferFloat("m_fExplosionModifier", &m_fExplosionModifier);
    pState->TransferFloat("m_cameraBottomConstraint", &m_cameraBottomConstraint);
    pState->TransferFloat("m_cameraTopConstraint", &m_cameraTopConstraint);
    pState->TransferFloat("m_cameraDistance", &m_cameraDistance);
    // The model made by the constructor is filled in place, so its owner link stays valid through
    // a load.
    if (m_physModel) {
        if (bLoad)
            pState->RestoreChild("m_physModel", m_physModel.get());
        else
            pState->StoreChild("m_physModel", m_physModel.get());
    }
    pState->TransferBool("m_bPlayerControllable", &m_bPlayerControllable);
    pState->TransferBool("m_bDead", &m_bDead);
    pState->TransferFloat("m_fLookDistance", &m_fLookDistance);
    pState->TransferBool("m_bSearchLighting", &m_bSearchLighting);
    pState->TransferFloat("m_fRepairStartingTime", &m_fRepairStartingTime);
    pState->TransferFloat("m_fSearchLightAccumulationTime", &m_fSearchLightAccumulationTime);
    pState->TransferFloat("m_tSearchLightingData.m_fAccumulatedLightingTime", &m_fAccumulatedLightingTime);
    pState->TransferBool("m_tSearchLightingData.m_bLighted", &m_bLighted);
    pState->TransferDword("m_dwEnemyAttackerID", &m_dwEnemyAttackerID);
    uint32_t dwCount = bLoad ? 0 : m_lookerIds.GetSize();
    // Odd as it looks, this text is a key in the saved data, like the other names here; changing
    // it would cut off existing saves.
    pState->TransferDword("( DWORD& )iLookersCount", &dwCount);
    // A count larger than the stored entries reads only the entries there are.
    if (bLoad) {
        // Emptied first, so that loading into an object already in use does not mix old lookers
        // with the loaded ones.
        m_lookerIds.SetSize(0, false);
        m_lookers.SetSize(0, false);
    }
    for (uint32_t i = 0; i < dwCount; ++i) {
        uint32_t dwId = bLoad ? 0 : m_lookerIds[i];
        // The looker list may have shrunk since PrepareSave took the ids; an entry beyond its end
        // is written as not looking.
        bool bLooking = bLoad ? false : (i < m_lookers.GetSize() && m_lookers[i].bLooking);
        const bool bFound = pState->TransferDword(FormatString("m_dwLookersID[i]%u", i), &dwId);
        pState->TransferBool(FormatString("m_dLookers[i].m_bLooking%u", i), &bLooking);
        if (bLoad) {
            if (!bFound)
                break;
            // Id and looker are added together, as ResolveAfterLoad matches them by index.
            m_lookerIds.Add(dwId);
            Looker* pLooker = m_lookers.AddNew();
            pLooker->bLooking = bLooking;
        }
    }
    // Saved as well, so the levels are usable before the first UpdateRelations after a load.
    for (int32_t i = 0; i < kSides; ++i)
        pState->TransferInt(FormatString("m_eSideVisibility[i]%d", i), &m_eSideVisibility[i]);
    return true;
}
