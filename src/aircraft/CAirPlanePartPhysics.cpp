/*
 * Carries a part between the physics callbacks and the main thread. Contacts, hits and broken
 * joints are recorded as flags, strike data and queued entries, and Update later turns them into
 * damage, separation, effects and removal. OnPhysicsStep either takes over the flight controller's
 * velocities or lets a falling or loose body fly under propulsion, drag and sinking. Update serves
 * requests before hits, then takes the body's pose and passes the state counters up the part tree.
 * Separation cuts a part off from its aircraft, which switches flooding and the height watch on.
 */
#include "aircraft/CAirPlanePart.h"

#include "aircraft/AirDrag.h"
#include "aircraft/SFlightController.h"
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysJoint.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "platform/os/Random.h"
#include "platform/rigid/Callbacks.h"
#include "weapons/CAirBomb.h"
#include "weapons/CRocket.h"
#include "weapons/ProjectileFlight.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldServices.h"

#include <cmath>

namespace {

// Below this a loose part takes in water; this far under water it is gone.
constexpr float kFloodHeight = 5.0f;
constexpr float kSunkHeight = -50.0f;
// A part breaking off higher than this comes loose; lower, it drags its
// parent down with it.
constexpr float kLooseHeight = 10.0f;
// A vessel struck by a falling aircraft loses a hit point for every 10 kJ
// the aircraft brought into the impact.
constexpr float kStrikeDamagePerJoule = 1.0e-4f;
// Hit modes of the control record.
constexpr int32_t kHitModeGod = 1;
constexpr int32_t kHitModePlayer = 2;

// Maps the generator's value linearly onto the range around zero: 0 gives -fHalfRange and 32767
// gives +fHalfRange.
float Uniform(float fHalfRange)
{
    const float r = static_cast<float>(os::Random::Next()) / 32767.0f;
    return (2.0f * r - 1.0f) * fHalfRange;
}

float3 RandomKick(float fHalfRange)
{
    return {Uniform(fHalfRange), Uniform(fHalfRange), Uniform(fHalfRange)};
}

// Averages the points of the first contact pair alone; a contact without points yields the zero
// vector, which callers pass on as the hit point.
float3 MeanContactPoint(const PhysContactInfo& info)
{
    const rigid::ContactPair* pPair = info.pStream;
    if (!pPair || pPair->pointCount == 0 || !pPair->points)
        return {};
    float3 vcSum{};
    for (uint32_t i = 0; i < pPair->pointCount; ++i) {
        const rigid::Vec3& p = pPair->points[i].position;
        vcSum = vcSum + float3{p.x, p.y, p.z};
    }
    return vcSum * (1.0f / static_cast<float>(pPair->pointCount));
}

} // namespace

// Zero, also the answer for a part without controls, lets every hit through; kHitModeGod blocks
// them all and kHitModePlayer admits just the player's shots.
int32_t CAirPlane::CPart::HitMode() const
{
    return m_pControls ? m_pControls->m_eHitMode : 0;
}

bool CAirPlane::CPart::IsOwnedByAircraft(const CAbstract3DObject* pObject) const
{
    return pObject == static_cast<const CAbstract3DObject*>(m_pAirPlane);
}

void CAirPlane::CPart::TakeDamage(float fAmount, const float3& vcPoint)
{
    CAbstractInteractiveObject::TakeDamage(fAmount, vcPoint);
    // Told after the base class has taken the damage, because a weapon socket reads the part's hit
    // points in OnPartDamaged to decide whether to cease fire.
    for (uint32_t i = m_vecComponent.GetSize(); i-- > 0;)
        m_vecComponent[i]->OnPartDamaged(fAmount);
    if (m_fHP <= 0.0001f) {
        m_fHP = 0.0f;
        // Breaking off changes the parent's list of parts, so it is left to ServeRequests.
        m_bJointBrokenRequest = true;
    }
}

// Stops the simulation of the tree at once, while the removal itself waits for Update to find
// m_bDestroyed.
void CAirPlane::CPart::OnAerodynamicsDiverged()
{
    DeactivateTree();
    m_pControls = nullptr;
    m_bDestroyed = true;
}

void CAirPlane::CPart::OnJointBroken(const PhysJointBreakInfo& info)
{
    // Both ends hear of a broken joint; only the part that hung on it
    // comes off, the upper end keeps its own joint.
    const CPart* pParent = GetParentPart();
    if (!pParent || !m_pJoint || info.pOther != pParent->GetActor())
        return;
    m_bJointBrokenRequest = true;
}

void CAirPlane::CPart::OnContact(const PhysContactInfo& info)
{
    const bool bControlled = m_pAirPlane && m_pControls && m_pControls->m_eFlightState == FS_CONTROLLED;
    // Force times step is an impulse, so the damage does not depend on the frame rate: a force of
    // 1000 over 0.02 s adds 20. It is queued here and applied by ServeHits.
    if (bControlled)
        m_hits.AddContactDamage(std::sqrt(LengthSq(info.vSumNormalForce)) * CurrentFrame().fStep);
    if (!info.pOther)
        return;
    switch (info.pOther->GetCollisionGroup()) {
    case PhysicsAPI::GROUP_NAVAL:
    case PhysicsAPI::GROUP_LAND:
        // Under its controller an aircraft only brushes its carrier's deck
        // as the catapult lets it go; one that falls, or a loose part, strikes.
        if (!bControlled)
            StrikeShipOrLand(info);
        break;
    case PhysicsAPI::GROUP_AIR:
        if (m_pAirPlane && m_pControls && HitMode() != kHitModeGod)
            m_bFallRequest = true;
        break;
    case PhysicsAPI::GROUP_EXPLOSION:
        OnExplosionContact(info);
        break;
    default:
        break;
    }
}

void CAirPlane::CPart::StrikeShipOrLand(const PhysContactInfo& info)
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // The effect and the explosion join the scene on the main thread.
    m_bStruck = true;
    // An aircraft that strikes a ship or land with any part goes whole; the
    // first of its parts to strike a vessel hurts it by the aircraft's
    // kinetic energy at the impact.
    CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    // The part's own flag is already set above, so without the last test the main part could never
    // count as the first to strike. This must be read before the main part is marked below.
    const bool bFirst = !pMain || !pMain->m_bDestroyed || pMain == this;
    if (pMain)
        pMain->m_bDestroyed = true;
    if (!bFirst || info.pOther->GetCollisionGroup() != PhysicsAPI::GROUP_NAVAL)
        return;
    const CPhysActor* pActor = GetActor();
    // The vessel's own motion is subtracted, so a ship sailing along with the aircraft takes a
    // weaker blow than one coming towards it.
    const float3 v = (pActor ? pActor->GetLinearVelocity() : m_vcVelocity) - info.pOther->GetLinearVelocity();
    const float fMass = m_PhysParams.m_fTreeMass > 0.0f ? m_PhysParams.m_fTreeMass : m_PhysParams.m_fMass;
    // A tree mass of 2000 at a relative speed of 100 gives 0.5 * 2000 * 10000 = 1e7 J, which costs
    // the vessel 1000 hit points.
    m_fStrikeDamage = 0.5f * fMass * LengthSq(v) * kStrikeDamagePerJoule;
    m_vcStrikePoint = MeanContactPoint(info);
    m_struckVessel.Reset(dynamic_cast<CAbstractInteractiveObject*>(info.pOther->GetOwner()));
}

void CAirPlane::CPart::ServeStrike()
{
    if (!m_bStruck)
        return;
    // Cleared before the root is looked up, so a strike without a current root is dropped and not
    // tried again.
    m_bStruck = false;
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    if (!m_sDestructionEffect.IsEmpty()) {
        WorldParticles& particles = WorldParticles::Get();
        const ParticleEffectDesc* pEffect = particles.FindEffect(m_sDestructionEffect);
        if (CAbstract3DObject* pEmitter = pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr) {
            pEmitter->SetLocalMatrix(GetLocalMatrix());
            particles.StartEmitter(pEmitter, -1.0f);
        }
    }
    if (m_fDestructionExplosionMass > 0.0f)
        pRoot->CreateExplosion(GetLocalMatrix().Row(3), m_fDestructionExplosionMass, 0);
    auto* pVessel = static_cast<CAbstractInteractiveObject*>(m_struckVessel.Get());
    m_struckVessel.Reset();
    // The isfinite test keeps a NaN or infinite velocity from the physics out of the vessel's hit
    // points.
    if (pVessel && std::isfinite(m_fStrikeDamage) && m_fStrikeDamage > 0.0f) {
        if (m_pAirPlane)
            pVessel->SetLastAttacker(m_pAirPlane);
        pVessel->TakeDamage(m_fStrikeDamage, m_vcStrikePoint);
    }
    m_fStrikeDamage = 0.0f;
}

void CAirPlane::CPart::OnExplosionContact(const PhysContactInfo& info)
{
    // The owner of the explosion's body is reached through the IExplosionHit interface; another
    // kind of object in this collision group is ignored.
    auto* pExplosion = dynamic_cast<IExplosionHit*>(info.pOther->GetOwner());
    if (!pExplosion)
        return;
    if (IsOwnedByAircraft(pExplosion->GetAttacker()) || pExplosion->WasObjectHit(this))
        return;
    const int32_t nMode = HitMode();
    if (nMode == kHitModeGod || (nMode == kHitModePlayer && !pExplosion->IsPlayerShot()))
        return;
    // Taken once, applied on the main thread.
    pExplosion->AddHitObject(this);
    m_hits.AddExplosion(dynamic_cast<CAbstractInteractiveObject*>(pExplosion), MeanContactPoint(info));
}

void CAirPlane::CPart::OnObjectEvent(const ProjectileHitReport& report)
{
    if (report.dwKind == projectiles::kFinnedHitKind) {
        OnFinnedHit(report);
        return;
    }
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    auto* pShell = dynamic_cast<IShellHit*>(report.pProjectile);
    if (!pShell || IsOwnedByAircraft(pShell->GetOwner()))
        return;
    const int32_t nMode = HitMode();
    if (nMode == kHitModeGod || (nMode == kHitModePlayer && !pShell->IsPlayerShot()))
        return;
    m_hits.AddProjectile(false, pShell->GetOwner(), pShell->GetMass(), pShell->GetVelocity(), report.vcPoint);
    const StringA& sMaterial = m_PhysParams.m_sMaterial;
    pShell->PlayImpactEffects(report.vcPoint, sMaterial.IsEmpty() ? StringA("Metal") : sMaterial,
                              report.vcNormal * -1.0f);
}

void CAirPlane::CPart::OnFinnedHit(const ProjectileHitReport& report)
{
    // A rocket or an air bomb that struck the part directly.
    CAbstractInteractiveObject* pShooter = nullptr;
    const CAmmoTypeManager::AMMO_PARAMS* pParams = nullptr;
    const CAmmoTypeManager::AMMO_TTX* pAmmo = nullptr;
    float3 vcVelocity;
    if (auto* pRocket = dynamic_cast<CRocket*>(report.pProjectile)) {
        pShooter = pRocket->GetLauncher();
        pParams = &pRocket->GetLaunchParams();
        pAmmo = pRocket->GetAmmoType();
        vcVelocity = pRocket->GetVelocity();
    } else if (auto* pBomb = dynamic_cast<CAirBomb*>(report.pProjectile)) {
        pParams = pBomb->GetLaunchParams();
        pShooter = pParams->GetShooter();
        pAmmo = pBomb->GetAmmoType();
        vcVelocity = pBomb->GetVelocity();
    }
    if (!pParams || !pAmmo || IsOwnedByAircraft(pShooter))
        return;
    const int32_t nMode = HitMode();
    if (nMode == kHitModeGod || (nMode == kHitModePlayer && pParams->dwPlayerShot == 0))
        return;
    m_hits.AddProjectile(true, pShooter, pAmmo->mass, vcVelocity, report.vcPoint);
}

void CAirPlane::CPart::ServeHits()
{
    if (m_hits.IsEmpty())
        return;
    // Contact damage arrives as a bare amount and therefore has no point; explosions and
    // projectiles bring the one recorded at the contact.
    m_hits.Drain([this](float fAmount) { TakeDamage(fAmount, {}); },
                 [this](IExplosionHit& explosion, const float3& vcPoint) { OnExplosion(&explosion, vcPoint); },
                 [this](PartHitQueue::ProjectileHit& hit) {
                     if (hit.IsFinned())
                         OnBulletHit(&hit, hit.GetPoint());
                     else
                         OnCollision(&hit, hit.GetPoint());
                 });
}

void CAirPlane::CPart::OnPhysicsStep(CPhysActor* pActor, float fStep)
{
    if (!pActor)
        return;
    // Under its flight controller the tree is posed by the controller: the
    // main part applies it, every part takes its velocities.
    if (m_pAirPlane && m_pControls && m_pControls->m_eFlightState != FS_FALLING) {
        // Just the part attached directly to the aircraft advances the flight, so the controller
        // is stepped once per physics step however many parts there are. A true result from
        // ApplyFlight asks for the fall, which ServeRequests carries out.
        if (GetParent() == static_cast<const CAbstract3DObject*>(m_pAirPlane) && m_pAirPlane->ApplyFlight(fStep))
            m_bFallRequest = true;
        if (const SFlightController* pFlight = m_pAirPlane->GetFlightController()) {
            m_vcVelocity = pFlight->m_vcVelocity;
            m_vcAngularVelocity = pFlight->m_vcAngularVelocity;
        }
        return;
    }
    // A falling or loose part flies on its own body.
    const SPhysParams& p = m_PhysParams;
    const bool bDynamic = !pActor->IsKinematic();
    // Set again on each step of a free body, replacing z alone and keeping the x and y the body
    // has.
    if (p.m_fCenterMassZ != 0.0f && bDynamic) {
        float3 c = pActor->GetCMassLocalPosition();
        c.z = p.m_fCenterMassZ;
        pActor->SetCMassOffsetLocalPosition(c);
    }
    // The push ends for good reasons of state: once a child has broken off, or the part lies on
    // water, nothing drives it forward.
    if (!m_bChildBrokeOff && !m_bOnWater && p.m_fFallingPropulsion != 0.0f && bDynamic)
        pActor->AddLocalForce({0.0f, 0.0f, p.m_fFallingPropulsion});
    m_vcVelocity = pActor->GetLinearVelocity();
    m_vcAngularVelocity = pActor->GetAngularVelocity();
    if (m_bOnWater && m_bBroken)
        Sink(*pActor, fStep);
    const float4x3 mxPose = pActor->GetGlobalPose();
    for (CComponent* pComponent : m_vecComponent)
        pComponent->ApplyForces(mxPose);
    // Asked anew instead of reusing bDynamic, because Sink may have switched the body to dynamic
    // in between.
    if (!pActor->IsKinematic())
        ApplyDrag(*pActor);
}

// Moves a broken part on water along a scripted path kept in m_mxSinking. The acceleration itself
// grows with time, so the descent starts almost unnoticed: from rest, after 60 s it is 0.03, the
// speed about 0.9 and the depth about 18.
void CAirPlane::CPart::Sink(CPhysActor& actor, float fStep)
{
    m_fSinkAcceleration += 0.0005f * fStep;
    m_fSinkSpeed += m_fSinkAcceleration * fStep;
    float3 vcAt = m_mxSinking.Row(3);
    vcAt.y -= m_fSinkSpeed * fStep;
    const auto isZero = [](const float2& v) { return std::fabs(v.x) < 1e-6f && std::fabs(v.y) < 1e-6f; };
    const auto normalised = [](const float2& v) {
        const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
        return fLength > 0.0f ? float2{v.x / fLength, v.y / fLength} : float2{0.0f, 0.0f};
    };
    // The drift is seeded from the part's horizontal velocity on the first sinking step. The tilt
    // direction is chosen once: along the drift if that is faster than 0.1 (0.01 squared),
    // otherwise along the part's own heading, since a tiny drift gives no reliable direction.
    if (isZero(m_vcSinkDrift)) {
        m_vcSinkDrift = {m_vcVelocity.x, m_vcVelocity.z};
        if (isZero(m_vcSinkTiltAxis)) {
            const float3 vcDirection = m_mxSinking.Row(2);
            const float fDrift = m_vcSinkDrift.x * m_vcSinkDrift.x + m_vcSinkDrift.y * m_vcSinkDrift.y;
            m_vcSinkTiltAxis = fDrift > 0.01f ? normalised(m_vcSinkDrift) : normalised({vcDirection.x, vcDirection.z});
        }
    }
    // Drift fades by the step's fraction: a step of 0.02 leaves 98 per cent of it.
    m_vcSinkDrift = m_vcSinkDrift * (1.0f - fStep);
    vcAt.x += m_vcSinkDrift.x * fStep;
    vcAt.z += m_vcSinkDrift.y * fStep;
    // The turn shrinks as the tilt nears 1.5 radians, so a part starting level noses over ever
    // more slowly. From zero, a step of 0.02 turns it by 1.5 * 0.02 * 0.03 = 0.0009.
    const float fTurn = std::fabs(m_fSinkTilt - 1.5f) * fStep * 0.03f;
    m_fSinkTilt += fTurn;
    // Horizontal and at right angles to the tilt direction: (x, z) becomes (z, 0, -x), whose dot
    // product with it is zero. A zero direction has no axis and leaves the rotation alone.
    const float3 vcAxis{m_vcSinkTiltAxis.y, 0.0f, -m_vcSinkTiltAxis.x};
    if (LengthSq(vcAxis) > 0.0f) {
        const float3x3 mxTurned = m_mxSinking.Rotation() * MakeAxisRotation(vcAxis, fTurn);
        for (int i = 0; i < 3; ++i)
            m_mxSinking.SetRow(i, mxTurned.Row(i));
    }
    m_mxSinking.SetTranslation(vcAt);
    actor.SetKinematic(false);
    actor.SetLinearDamping(0.5f);
    // The pose is dictated here, and the velocities are then zeroed so that the simulation does
    // not add a motion of its own to the path.
    actor.SetGlobalPose(m_mxSinking);
    actor.SetLinearVelocity({});
    actor.SetAngularVelocity({});
}

// Drag is worked out in the body's axes, as each axis has its own coefficient. The force is then
// turned back into world space and applied at the tree's centre of mass, while the torque stays
// local because AddLocalTorque expects it so.
void CAirPlane::CPart::ApplyDrag(CPhysActor& actor)
{
    const float4x3 mxPose = actor.GetGlobalPose();
    const float3 vcLinear =
        airdrag::Quadratic(airdrag::InAxes(actor.GetLinearVelocity(), mxPose), m_PhysParams.m_vcLinearDrag);
    const float3 vcAngular =
        airdrag::Quadratic(airdrag::InAxes(actor.GetAngularVelocity(), mxPose), m_PhysParams.m_vcAngularDrag);
    if (LengthSq(vcLinear) > 0.0f)
        actor.AddForceAtPos(TransformDirection(vcLinear, mxPose), TransformPoint(m_PhysParams.m_vcTreeCenter, mxPose));
    if (LengthSq(vcAngular) > 0.0f)
        actor.AddLocalTorque(vcAngular);
}

void CAirPlane::CPart::ServeRequests()
{
    // The fall has to be served before BreakOff, which clears m_pAirPlane; in the other order the
    // aircraft would not be told to fall.
    if (m_bFallRequest) {
        m_bFallRequest = false;
        if (m_pAirPlane)
            m_pAirPlane->SetFlightStateFalling();
    }
    if (m_bJointBrokenRequest)
        BreakOff();
    if (m_bSwitchRequested)
        SetKinematic(m_bRequestKinematic);
}

void CAirPlane::CPart::ServeChildRequests()
{
    // A child may leave the list while its requests are served.
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;)
        if (i < m_vecPeople.GetSize())
            m_vecPeople[i]->ServeRequests();
}

void CAirPlane::CPart::BreakOff()
{
    // A part already sinking must not restart: that would reset m_mxSinking and send the signal
    // again.
    if (m_bOnWater && m_bBroken)
        return;
    // Separating forgets the aircraft; it hears of the part afterwards.
    CAirPlane* pAirPlane = m_pAirPlane;
    SetKinematic(false);
    m_bBroken = true;
    // The starting pose for Sink, taken before the part is moved out of its parent's tree.
    m_mxSinking = GetLocalMatrix();
    Separate();
    m_bJointBrokenRequest = false;
    if (CPart* pParent = GetParentPart()) {
        // Losing a child also costs the parent its aircraft, so the damage does not stay with the
        // part that broke.
        pParent->Separate();
        if (Height() > kLooseHeight) {
            pParent->DetachPart(this);
            if (CPhysActor* pActor = GetActor()) {
                const SPhysParams& p = m_PhysParams;
                // Inherits the last known motion plus a random kick per axis: a constant of 4 with
                // a coefficient of 0.5 spreads each component over -2 to 2.
                pActor->SetLinearVelocity(m_vcVelocity + RandomKick(p.m_fBrkConstant * p.m_fBrkCoefficient));
                pActor->SetAngularVelocity(m_vcAngularVelocity +
                                           RandomKick(p.m_fBrkAngConstant * p.m_fBrkCoefficient));
            }
            // The detached part is now the root of its own tree, so the mass and centre it
            // received from the aircraft no longer hold and drag would act at the wrong point.
            ComputeMassProperties();
            BroadcastMass(m_PhysParams.m_fTreeMass, m_PhysParams.m_vcTreeCenter);
        } else {
            pParent->m_bBroken = true;
            pParent->m_mxSinking = pParent->GetLocalMatrix();
        }
    }
    m_pControls = nullptr;
    if (pAirPlane)
        pAirPlane->signalPartBroken.emit(GetName());
}

// Reaches the direct children, not deeper ones. The cleared m_bAttached is what UpdateFlooding and
// UpdateSounds go by. Components hear OnSeparated before they are marked dead, since a dead weapon
// socket no longer serves its weapon.
void CAirPlane::CPart::Separate()
{
    m_own.m_bAttached = 0;
    m_pAirPlane = nullptr;
    for (CPart* pChild : m_vecPeople) {
        pChild->m_pAirPlane = nullptr;
        pChild->m_pControls = nullptr;
    }
    for (CComponent* pComponent : m_vecComponent) {
        pComponent->OnSeparated();
        pComponent->MarkDead();
    }
}

void CAirPlane::CPart::UpdateFlooding(float fStep)
{
    CPhysActor* pActor = GetActor();
    if (m_own.m_bAttached || !pActor || !pActor->GetBuoyancyMesh() || Height() >= kFloodHeight)
        return;
    m_PhysParams.m_fFloodedMass += m_PhysParams.m_fFloodSpeed * fStep;
    const float3& b = m_vcBuoyancyBox;
    // The dry mass is 700 per unit of box volume: a box of 2 x 1 x 5 weighs 7000, and a flood
    // speed of 50 brings it to 7200 after 4 s.
    pActor->SetMass(m_PhysParams.m_fFloodedMass + 700.0f * b.x * b.y * b.z, false);
}

void CAirPlane::CPart::UpdateLowestHeight()
{
    if (m_pAirPlane)
        return;
    const float fHeight = Height();
    // A loose part that rises above its lowest height, when that lies between 1 and 50, stops
    // colliding: lowest 20, now 21. Outside that band the stored value simply follows the height
    // up or down.
    if (fHeight > m_fLowestHeight && m_fLowestHeight > 1.0f && m_fLowestHeight < 50.0f) {
        if (CPhysActor* pActor = GetActor())
            pActor->SetCollision(false);
    } else {
        m_fLowestHeight = fHeight;
    }
}

bool CAirPlane::CPart::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    // Requests are served by the parent part, ahead of its children's
    // updates: a part that comes loose leaves the list it is updated from.
    if (!GetParentPart())
        ServeRequests();
    // Damage taken here may ask for a break-off, which waits for the next update, because this
    // part's turn in ServeRequests has already passed.
    ServeHits();
    ServeChildRequests();
    ServeStrike();
    if (CPhysActor* pActor = GetActor(); pActor && !m_bSuspended)
        SetLocalMatrix(pActor->GetGlobalPose());
    UpdateFlooding(CurrentFrame().fStep);
    UpdateLowestHeight();
    if (CPart* pParent = GetParentPart()) {
        // Controls are handed down one level per visit, so clearing them on a parent reaches its
        // children when they next update.
        m_pControls = pParent->m_pControls;
        // m_accumulated still holds the previous update's totals and must be merged before the
        // reset below. A count from a leaf therefore climbs one level per update.
        pParent->m_accumulated.Merge(m_accumulated);
    }
    // Gathered afresh each update: what the children report, then our own.
    m_accumulated = SPartState{};
    // The part's local matrix is a world pose taken from its body, so the parent's matrix must not
    // be applied on top; just the frame's origin is subtracted.
    float4x3 mOrigin = float4x3::Identity();
    mOrigin.SetTranslation(-CurrentFrame().vcOrigin);
    if (!CAbstractInteractiveObject::Update(mOrigin))
        return false;
    UpdateSounds();
    m_accumulated.Merge(m_own);
    // Cleared between the merge and the component updates: the components count afresh into m_own,
    // and those counts are merged on the next update.
    m_own.ClearCounters();
    const float4x3& mxWorld = GetWorldMatrixRelative();
    for (uint32_t i = m_vecComponent.GetSize(); i-- > 0;)
        m_vecComponent[i]->Update(mxWorld);
    if (Height() < kSunkHeight)
        m_bDestroyed = true;
    if (!m_bDestroyed)
        return true;
    // The main part gets one more update: this pass lets go of the aircraft and marks it sunk, and
    // the next one, finding m_pAirPlane null, reaches the return below.
    if (GetParent() == static_cast<CAbstract3DObject*>(m_pAirPlane) && m_pAirPlane) {
        m_pAirPlane = nullptr;
        m_bSunk = true;
        return true;
    }
    // A destroyed part still hanging on a parent part stays with it; a loose one is removed.
    return GetParentPart() != nullptr;
}
