/*
 * Turns hull contacts into damage, marks and death for a vessel. OnHullContact() sorts a contact
 * by what the hull touched and passes it to the shell, explosion or ram path, while reported
 * projectile hits join the shell path through OnHullBulletHit(). The shell and explosion paths
 * pass the hit to the vessel and to a struck component, then call OnDamageChanged() and log the
 * hit points before and after. When a hit takes the last hit points, the cause and the break point
 * are stored before Divide() is called. A network copy takes no damage here. RepairStep() works
 * the other way, lifting the hull and bringing radio and radar back.
 */
#include "naval/CNavalObject.h"

#include "config/FrameValues.h"
#include "config/IMissionStatsSink.h"
#include "config/ProfileManager.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/NavalHitLog.h"
#include "naval/NavalSearchlights.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Types.h"
#include "scene/CSceneObject.h"
#include "view/CParticleEmitter.h"
#include "world/CGameObject.h"
#include "world/HitSources.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace navaldamage {

// Option bits of the player's game options.
constexpr uint32_t kRamDamageOnOwnSide = 0x1;
constexpr uint32_t kFriendlyFire = 0x2;
constexpr uint32_t kRadarCanBeDestroyed = 0x20;
constexpr uint32_t kRadioCanBeDestroyed = 0x40;

// The attack that destroyed a vessel (the AI's attack types).
constexpr int32_t kLightGun = 1;
constexpr int32_t kFlakGun = 2;
constexpr int32_t kHeavyGun = 3;
constexpr int32_t kTorpedo = 5;
constexpr int32_t kBomb = 6;

// Explosion kinds.
constexpr int32_t kGenericExplosion = 0;
constexpr int32_t kBombExplosion = 2;
constexpr int32_t kTorpedoExplosion = 3;
constexpr int32_t kMineExplosion = 4;
constexpr int32_t kBulletExplosion = 6;

// Collision groups the hull reacts to.
constexpr int kGroupNaval = 3;
constexpr int kGroupAir = 4;
constexpr int kGroupExplosion = 7;
constexpr int kGroupLand = 12;
constexpr int kGroupIceberg = 26;

// Levels of GetDamage(), which falls as the hull is hurt and rises with repair. A sinking value
// passes the radio's level first, then the radar's.
constexpr float kRadioThreshold = 0.35f;
constexpr float kRadarThreshold = 0.3f;

float Random01()
{
    return static_cast<float>(os::Random::Next()) / 32767.0f;
}

// True only when one change carries the value across the level, so a vessel staying below it isn't
// tested again: 0.40 to 0.30 crosses 0.35, while 0.30 to 0.20 does not.
bool FellThrough(float fBefore, float fAfter, float fLevel)
{
    return fBefore > fLevel && fAfter < fLevel;
}

// Scales to length one, as (0, 3, 4) to (0, 0.6, 0.8). A near-zero or non-finite vector gives the
// fallback instead, which keeps a division by zero out of the hit directions.
float3 UnitOr(const float3& v, const float3& fallback)
{
    const float fLength = std::sqrt(LengthSq(v));
    return fLength > 0.0001f && std::isfinite(fLength) ? v * (1.0f / fLength) : fallback;
}

// The average of a pair's contact points and of their normals.
bool AverageContact(const PhysContactInfo& info, float3& vcPoint, float3& vcNormal)
{
    // Only the pair at the start of the stream is read. With no points the outputs stay untouched
    // and false is returned, so callers must test the result before using the point.
    const rigid::ContactPair* pPair = info.pStream;
    if (!pPair || pPair->pointCount == 0 || !pPair->points)
        return false;
    float3 p{};
    float3 n{};
    for (uint32_t i = 0; i < pPair->pointCount; ++i) {
        const rigid::ContactPoint& c = pPair->points[i];
        p = p + float3{c.position.x, c.position.y, c.position.z};
        n = n + float3{c.normal.x, c.normal.y, c.normal.z};
    }
    const float fInverse = 1.0f / static_cast<float>(pPair->pointCount);
    vcPoint = p * fInverse;
    // The mean of unit normals isn't itself a unit vector: opposite normals cancel to zero.
    // OnShellContact() therefore passes it through UnitOr().
    vcNormal = n * fInverse;
    return true;
}

} // namespace navaldamage

// One signal shared by all vessels, built on the first call and handed out by reference, so
// listeners and SetDead() meet on the same object.
sigc::signal<void(CNavalObject*)>& CNavalObject::NavalDestroyedSignal()
{
    static sigc::signal<void(CNavalObject*)> s_signal;
    return s_signal;
}

// ---- Hit points ------------------------------------------------------------

void CNavalObject::TakeDamage(float fAmount, const float3& vcPoint)
{
    using namespace navaldamage;
    // Read on both sides of the base call to see which thresholds this hit crossed. On a network
    // copy the base call is skipped, so no crossing is found and neither device is lost here.
    const float fBefore = GetDamage();
    if (!m_bNetworkCopy)
        CAbstractInteractiveObject::TakeDamage(fAmount, vcPoint);
    const float fAfter = GetDamage();
    const uint32_t dwOptions = CurrentGameOptions().dwComplexity;
    // The random draw comes last, so it is made only when the option is on and the level was just
    // crossed: one 0.4 chance per fall through 0.35.
    if ((dwOptions & kRadioCanBeDestroyed) && FellThrough(fBefore, fAfter, kRadioThreshold) && Random01() < 0.4f) {
        // Must run before the flag is cleared, since only a vessel whose radio still worked leaves
        // the aggressor list.
        if (m_bRadioEnabled && m_pNavalAI && !m_pNavalAI->IsUnarmed())
            m_pNavalAI->LeaveAggressorList();
        m_bRadioEnabled = false;
        signalRadioDestroyed.emit();
    }
    if ((dwOptions & kRadarCanBeDestroyed) && FellThrough(fBefore, fAfter, kRadarThreshold) && Random01() < 0.3f) {
        m_bRadarEnabled = false;
        signalRadarDestroyed.emit();
    }
}

// Common last step of shell hits, explosions and repairs: it refreshes the mission statistics and
// flags the hit points as changed. Network copies skip all of it.
void CNavalObject::OnDamageChanged()
{
    if (m_bNetworkCopy)
        return;
    UpdateMissionStats();
    CAbstractInteractiveObject::OnDamageChanged();
    m_dwChangeFlags |= 0x2;
    MarkHPDirty();
}

void CNavalObject::RepairStep()
{
    using namespace navaldamage;
    // Without a crew manager, or with no crew positions, nothing is repaired and no fire is
    // fought.
    auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager);
    if (!pCrew || pCrew->GetPositionCount() == 0)
        return;
    float c = pCrew->GetPresentRatio();
    const NavalType kind = GetNavalType();
    // Types other than these three work five times faster once the crew is ready: half the crew
    // present gives 0.5 * 5 = 2.5 instead of 0.5.
    if (pCrew->IsReadyToRepair() && kind != NAVAL_TYPE_CRUISER && kind != NAVAL_TYPE_DESTROYER &&
        kind != NAVAL_TYPE_TRANSPORT)
        c *= 5.0f;
    const float fBase = m_fRepairFactor * repair_speed * 2.0f;
    const float fBefore = GetDamage();
    // The three repair settings split the work: 0 for the hull, 1 for fire, 2 for machines. Hull
    // steps under 0.001 are dropped, and firefighting does not use m_fRepairFactor.
    const float fHull = m_RepairSettings[0] * fBase * c;
    if (fHull >= 0.001f)
        Repair(fHull);
    RepairMachines(m_RepairSettings[2] * fBase * c);
    FightFire(fire_extinguishing_speed * 2.0f * m_RepairSettings[1] * c);
    const float fAfter = GetDamage();
    // The radio returns only in the step that lifts the value from below 0.35 to above it, and the
    // vessel then rejoins the aggressor list it left when the radio failed.
    if (!m_bRadioEnabled && fBefore < kRadioThreshold && fAfter > kRadioThreshold) {
        m_bRadioEnabled = true;
        if (m_pNavalAI && !m_pNavalAI->IsUnarmed())
            m_pNavalAI->JoinAggressorList();
    }
    if (!m_bRadarEnabled && fBefore < kRadarThreshold && fAfter > kRadarThreshold)
        m_bRadarEnabled = true;
    OnDamageChanged();
}

// Takes out radio and radar together, with no chance roll or option check, unlike TakeDamage().
// The flag set first makes later calls do nothing, so the signal is emitted once.
void CNavalObject::DestroyRadio()
{
    if (m_bRadioLostWithCrew)
        return;
    m_bRadioLostWithCrew = true;
    m_bRadarEnabled = false;
    if (m_bRadioEnabled && m_pNavalAI && !m_pNavalAI->IsUnarmed())
        m_pNavalAI->LeaveAggressorList();
    m_bRadioEnabled = false;
    signalRadioLost.emit();
}

// ---- Explosions and shells -------------------------------------------------

void CNavalObject::OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint)
{
    using namespace navaldamage;
    if (!pExplosion || m_bGodMode || m_bNetworkCopy)
        return;
    m_vLastHitPoint = PointToLocal(vcPoint);
    // Taken before the base call, which may use up the hit points; afterwards a fresh kill could
    // not be told from a hit on a wreck.
    const bool bWasDead = IsDead();
    CAbstractInteractiveObject::OnExplosion(pExplosion, vcPoint);
    NavalSignal().emit(this);
    const int32_t nKind = pExplosion->GetKind();
    // A vessel already dead keeps how and where it was killed.
    if (m_fHP <= 0.0f && !bWasDead) {
        // Every kind other than torpedo and bomb, mines included, is recorded as a heavy gun kill.
        m_eKilledByAttack = nKind == kTorpedoExplosion ? kTorpedo : nKind == kBombExplosion ? kBomb : kHeavyGun;
        m_vcDividePoint = vcPoint;
        m_dwShouldDivide = 0xFFFFFFFFu;
        Divide(false, true);
    }
    const float3 vcCentre = pExplosion->GetCentre();
    // Compares squared distance, so the limit is 5 units: 4 away gives 16 and is marked, 6 away
    // gives 36 and is not. The ray runs from the blast centre towards the hit point.
    if (nKind == kTorpedoExplosion && LengthSq(vcPoint - vcCentre) <= 25.0f)
        MarkHullHit(1.0f, vcCentre, UnitOr(vcPoint - vcCentre, float3{0.0f, 0.0f, 1.0f}), nullptr, nullptr,
                    StringA("torpedo"));
}

int CNavalObject::OnCollision(IShellHit* pShell, const float3& vcPoint, const float3& vcNormal)
{
    using namespace navaldamage;
    (void)vcNormal;
    if (m_bNetworkCopy || !pShell)
        return 0;
    // Stored before the god mode and death tests, so even a hit that does no harm updates the last
    // hit point. It is kept in the vessel's own space.
    m_vLastHitPoint = PointToLocal(vcPoint);
    if (m_bGodMode || IsDead())
        return 0;
    CAbstractInteractiveObject::OnCollision(pShell, vcPoint);
    NavalSignal().emit(this);
    if (m_fHP <= 0.0f) {
        const float fCalibre = pShell->GetCalibre();
        // Calibre decides the recorded weapon: 0.3 is a light gun, 0.5 up to just under 2.0 is
        // flak, 2.0 and above is a heavy gun.
        m_eKilledByAttack = fCalibre < 0.5f ? kLightGun : fCalibre < 2.0f ? kFlakGun : kHeavyGun;
        m_vcDividePoint = vcPoint;
        m_dwShouldDivide = 0xFFFFFFFFu;
        Divide(false, true);
    }
    return 0;
}

// Full handling of one shell: hull damage first, then mark and impact effects, then the component
// behind the hit point. OnCollision() does nothing more to a dead vessel, but marks, effects and
// component hits still follow.
void CNavalObject::OnShellContact(IShellHit& shell, const float3& vcPoint, const float3& vcNormal)
{
    if (m_bGodMode || m_bNetworkCopy)
        return;
    const float fHPBefore = m_fHP;
    OnCollision(&shell, vcPoint, vcNormal);
    const float3 vcUnitNormal = navaldamage::UnitOr(vcNormal, float3{});
    // A shell without usable velocity is taken to fly straight into the surface, against the
    // normal.
    const float3 vcFlight = navaldamage::UnitOr(shell.GetVelocity(), vcUnitNormal * -1.0f);
    StringA sMaterial;
    // The ray starts 2 units back along the flight path, so it approaches the mesh from before the
    // contact point. Impact effects depend on its success because it supplies the material name.
    if (MarkHullHit(shell.GetMarkScale(), vcPoint - vcFlight * 2.0f, vcFlight, &sMaterial, nullptr,
                    shell.GetMarkKind())) {
        const float3 vcBack = LengthSq(vcUnitNormal) > 0.0f ? vcUnitNormal * -1.0f : float3{0.0f, 1.0f, 0.0f};
        shell.PlayImpactEffects(vcPoint, sMaterial, vcBack);
    }
    if (GetKineticEnergy(&shell) > 0.0f)
        if (CAbstractInteractiveObject* pComponent = PickHitComponent(vcPoint, vcFlight))
            pComponent->OnCollision(&shell, vcPoint);
    OnDamageChanged();
    NavalHitLog::Note(GetName(), NavalHitLog::KindOfCalibre(shell.GetCalibre()), fHPBefore, m_fHP);
}

void CNavalObject::OnExplosionContact(IExplosionHit* pExplosion, const float3& vcPoint)
{
    using namespace navaldamage;
    if (m_bNetworkCopy || m_bGodMode || !pExplosion)
        return;
    // Blasts from the vessel's own side are ignored unless friendly fire is on. A vessel the
    // player can control gets no such exemption.
    if (!IsPlayerControllable() && pExplosion->GetRelation() == m_relation &&
        !(CurrentGameOptions().dwComplexity & kFriendlyFire))
        return;
    const int32_t nKind = pExplosion->GetKind();
    const float fHPBefore = m_fHP;
    const float3 vcDirection = UnitOr(vcPoint - pExplosion->GetCentre(), float3{0.0f, 1.0f, 0.0f});
    CAbstractInteractiveObject* pComponent = PickHitComponent(vcPoint, vcDirection);
    if (pComponent)
        pComponent->OnExplosion(pExplosion, vcPoint);
    bool bShock = false;
    if (pComponent && pComponent->GetTypeId() == NavalKind::FromCode(NavalKind::kFuelTank) &&
        nKind == kTorpedoExplosion) {
        m_bHitThisFrame = true;
        m_vcDividePoint = vcPoint;
        bShock = true;
    } else {
        // Kinds 0, 1 and 6 don't shock the crew; bombs, torpedoes and mines do.
        bShock = nKind != kGenericExplosion && nKind != 1 && nKind != kBulletExplosion;
    }
    // A charge's target is forgotten once it is gone.
    const CAbstractInteractiveObject* pTarget = nKind == kMineExplosion ? pExplosion->GetTarget() : nullptr;
    // A mine blast whose target is this very vessel gives no crew shock, though the hull damage
    // below still applies.
    if (bShock && !(nKind == kMineExplosion && pTarget == this)) {
        m_bCrewShock = true;
        m_vcCrewShockPoint = vcPoint;
        m_fCrewShockStrength = pExplosion->GetPower();
    }
    OnExplosion(pExplosion, vcPoint);
    OnDamageChanged();
    NavalHitLog::Note(GetName(), NavalHitLog::KindOfExplosion(nKind), fHPBefore, m_fHP);
}

// ---- Contacts of the hull body ---------------------------------------------

bool CNavalObject::IsKamikaze() const
{
    // An unarmed boat its AI sails is a ramming charge; a player's unarmed
    // transport is none, and a touch leaves it afloat.
    return m_pNavalAI && m_pNavalAI->IsUnarmed() && !IsPlayerControllable();
}

// Damages this vessel only; the other one loses nothing here but engine hit points, and only to a
// kamikaze. A null pOther, as from a failed cast in OnHullContact(), is ignored.
void CNavalObject::OnRam(CNavalObject* pOther, const float3& vcPoint)
{
    using namespace navaldamage;
    if (m_bNetworkCopy || !pOther)
        return;
    if (m_relation == 0 && !(CurrentGameOptions().dwComplexity & kRamDamageOnOwnSide))
        return;
    const bool bKamikaze = IsKamikaze();
    // A kamikaze gets no attacker recorded, as it brings about its own end.
    SetLastAttacker(bKamikaze ? nullptr : pOther);
    float E = GetCollisionStrength(*pOther, vcPoint);
    if (pOther->IsDead())
        E *= 0.2f;
    const float fMinK = m_armor.GetBulletMinK();
    const float fMaxK = m_armor.GetBulletMaxK();
    const float fAlong = std::fabs(Dot(GetDirection(), pOther->GetDirection()));
    // Armour and heading both reduce the damage. With fMinK 2, fMaxK 1000, E 100 and hulls at
    // right angles: 0.5 * 0.5 * 1 * 100 * 0.005 = 0.125. On parallel courses, same way or
    // opposite, the heading factor drops to its floor of 0.05, giving 0.00625.
    const float fDamage = 1.0f / (fMinK * 0.5f + 1.0f) * 1000.0f / (fMaxK + 1000.0f) * std::max(0.05f, 1.0f - fAlong) *
                          E * 0.005f;
    // A NaN or infinite result must not reach the hit points, where it would spoil every later
    // comparison.
    if (std::isfinite(fDamage))
        TakeDamage(fDamage, vcPoint);
    if (!bKamikaze || pOther->GetRelation() == m_relation)
        return;
    // A kamikaze boat blows itself up on the enemy: a stern hit cripples
    // the enemy's engines at half the blast, a bow hit takes most of it.
    const float z = pOther->PointToLocal(vcPoint).z;
    const float R = pOther->GetBoundingRadius();
    if (z < -R * 0.5f) {
        m_fDestroyExplosionPower *= 0.5f;
        // A surface vessel's engines, not a submarine's.
        if (pOther->GetTypeId() == WorldTypeIds::kNaval)
            for (CNavalComponent* pComponent : pOther->GetComponentList())
                if (auto* pSection = dynamic_cast<CNavalMachineSection*>(pComponent))
                    pSection->SetHP(pSection->GetHP() * 0.1f, pSection->GetInitialHP());
    } else if (z > R * 0.5f) {
        m_fDestroyExplosionPower *= 0.6f;
    }
    Divide(true, true);
}

void CNavalObject::OnHullBulletHit(const ProjectileHitReport& report)
{
    if (auto* pShell = dynamic_cast<IShellHit*>(report.pProjectile))
        OnShellContact(*pShell, report.vcPoint, report.vcNormal);
}

// Shells are recognised by type before the collision group is looked at. Explosions come next, and
// what remains must be a vessel, aircraft, land or iceberg that has just begun to touch.
void CNavalObject::OnHullContact(const PhysContactInfo& info)
{
    using namespace navaldamage;
    if (!info.pOther)
        return;
    IPhysOwner* pOwner = info.pOther->GetOwner();
    float3 vcPoint{};
    float3 vcNormal{};
    const bool bPoints = AverageContact(info, vcPoint, vcNormal);
    if (auto* pShell = dynamic_cast<IShellHit*>(pOwner)) {
        if (bPoints)
            OnShellContact(*pShell, vcPoint, vcNormal);
        return;
    }
    const int nGroup = info.pOther->GetCollisionGroup();
    if (nGroup == kGroupExplosion) {
        auto* pExplosion = dynamic_cast<IExplosionHit*>(pOwner);
        if (!pExplosion || pExplosion->WasObjectHit(this))
            return;
        // An underwater blast harms only submarines through this path.
        if (bPoints && (!pExplosion->IsUnderwater() || GetNavalType() == NAVAL_TYPE_SUBMARINE))
            OnExplosionContact(pExplosion, vcPoint);
        // Registered even when the blast did nothing, so WasObjectHit() stops later contacts and
        // one explosion counts at most once per vessel.
        pExplosion->AddHitObject(this);
        return;
    }
    const bool bHull = nGroup == kGroupNaval || nGroup == kGroupAir || nGroup == kGroupLand || nGroup == kGroupIceberg;
    if (!bHull || !(info.dwEvents & rigid::ContactOnStartTouch))
        return;
    const float fForce = std::sqrt(LengthSq(info.vSumNormalForce));
    if (bPoints) {
        // Maps force to loudness between 0 and 1: 100 or less is silent, 5050 gives about 0.5, and
        // 10000 or more is full volume.
        QueueCrashSound(vcPoint, std::clamp((fForce - 100.0f) * 0.0001010101f, 0.0f, 1.0f));
        const CPhysActor* pHull = GetHullActor();
        // Force divided by mass gives the acceleration passed to the crew; the mass test guards
        // that division.
        if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager); pCrew && pHull && pHull->GetMass() > 0.0f)
            pCrew->Jolt(info.vSumNormalForce * (1.0f / pHull->GetMass()));
    }
    if (!bPoints)
        return;
    if (nGroup == kGroupNaval && m_bNavalCollisionDamage) {
        OnRam(dynamic_cast<CNavalObject*>(pOwner), vcPoint);
        // The boat is spent on any vessel it touches, even one on its own side, where OnRam()
        // stops before the blast.
        if (IsKamikaze())
            SetHP(0.0f);
    } else if (nGroup == kGroupAir) {
        OnAircraftCollision();
    } else if ((nGroup == kGroupLand || nGroup == kGroupIceberg) && m_bLandCollisionDamage) {
        OnLandCollision(dynamic_cast<CAbstract3DObject*>(pOwner), vcPoint);
    }
}

// ---- Hull marks --------------------------------------------------------------

bool CNavalObject::MarkHullHit(float fScale, const float3& vcStart, const float3& vcDirection, StringA* pMaterial,
                               float3* pNormal, const StringA& sKind)
{
    for (HullPart& part : hull_part) {
        auto* pGame = dynamic_cast<CGameObject*>(part.m_pObject);
        const CSceneObject* pMesh = pGame ? pGame->GetMesh() : nullptr;
        if (!pMesh)
            continue;
        const float3 vcLocalStart = pGame->PointToLocal(vcStart);
        // Transforming both ends and subtracting cancels the part's position, leaving only the
        // direction in its local space.
        const float3 vcLocalDirection = pGame->PointToLocal(vcStart + vcDirection) - vcLocalStart;
        CSceneObject::RayHit hit;
        if (!pMesh->IntersectRay(vcLocalStart, vcLocalDirection, hit))
            continue;
        if (pMaterial)
            *pMaterial = hit.sSubset;
        if (pNormal)
            *pNormal = hit.vNormal;
        const float fRotation = static_cast<float>(os::Random::Next() % 360);
        NavalServices::Get().MakeHullMark(*pGame, sKind, hit.sSubset, hit.vPoint, hit.vNormal, fScale, fRotation);
        return true;
    }
    return false;
}

// ---- Death -------------------------------------------------------------------

void CNavalObject::SetDead(bool bDead)
{
    if (m_bNetworkCopy && bDead)
        return;
    INavalServices& services = NavalServices::Get();
    // Reports, signals and the passing on to components belong to the moment of dying, so a
    // repeated SetDead(true) on a dead vessel skips them.
    if (bDead && !IsDead()) {
        StartDeathBubbles();
        m_fDeathTime = CurrentFrame().fGameTime;
        m_bDeathTimeTaken = true;
        IMissionStatsSink::Report(this, false);
        signalDestroyed.emit();
        NavalDestroyedSignal().emit(this);
        if (m_pSyncObject)
            m_pSyncObject->SendDeath();
        // Components pass it on (searchlight sockets end their searchlights).
        for (CNavalComponent* pComponent : m_vecComponent)
            if (pComponent)
                pComponent->SetDead(true);
        StartSearchlightsDying(*this);
    }
    if (IsInFocus() && services.IsBinocularView())
        services.CloseBinocularView();
    // Since a network copy has already returned when bDead is true, this test matters only for
    // SetDead(false).
    if (!m_bNetworkCopy)
        CAbstractInteractiveObject::SetDead(bDead);
    if (m_pNavalAI) {
        if (!bDead)
            return;
        m_pNavalAI->OnOwnerDead();
    }
    if (bDead)
        SetSpeed(0.0f);
}

void CNavalObject::StartDeathBubbles()
{
    if (m_bDeathBubbles)
        return;
    // Set before any emitter is made, so a second call can't add another set of endless emitters.
    m_bDeathBubbles = true;
    for (HullPart& part : hull_part) {
        if (!part.m_pLocations)
            continue;
        for (const StringA& sLocator : part.bubble_locator) {
            CParticleEmitter* pEmitter = MakeEmitter(part.bubble_particle_effect);
            if (!pEmitter)
                continue;
            AttachToHullPartObject(part.m_pLocations, *pEmitter, sLocator);
            pEmitter->Start(CurrentFrame().fGameTime, CParticleEmitter::kEndless, false);
        }
        part.m_bBubblesStarted = true;
    }
}
