/*
 * Gives a bird its body and decides each frame which way it pushes. Update picks the thrust for
 * flapping, gliding or falling and leaves it in m_vcForce; Fly, connected to the actor's pre-step
 * signal, turns that force into motion and writes m_mxLocal, from which the next Update reads the
 * position. One timer alternates flapping and gliding. Parameters must be in place before the
 * first enabling, because creating the body caches values derived from them.
 */
#include "ambient/CBirdUnit.h"

#include "ambient/AmbientFrame.h"
#include "ambient/AmbientRandom.h"
#include "ambient/AnimalSteering.h"
#include "ambient/CBirdsFacing.h"
#include "ambient/CBirdsSwarm.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"

#include <cmath>

// The record is also live state: contacts and hits lower m_fHitPoints, and Fall counts
// m_fAfterLifeTime down. Transferring or copying it therefore carries the current values, not
// necessarily the initial ones.
void CBirdUnit::SPhysParams::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_fHitPoints, "m_fHitPoints");
    RecordField(ar, m_fAnnihilateHitPoints, "m_fAnnihilateHitPoints");
    RecordField(ar, m_fAfterLifeTime, "m_fAfterLifeTime");
    RecordField(ar, m_fPhysRad, "m_fPhysRad");
    RecordField(ar, m_fMass, "m_fMass");
    RecordField(ar, m_fLever, "m_fLever");
    RecordField(ar, m_fMaxLinearAcceleration, "m_fMaxLinearAcceleration");
    RecordField(ar, m_fMinLinearAcceleration, "m_fMinLinearAcceleration");
    RecordField(ar, m_fMaxAngularAcceleration, "m_fMaxAngularAcceleration");
    RecordField(ar, m_fDeltaAcceleration, "m_fDeltaAcceleration");
    RecordField(ar, m_fLinearDamping, "m_fLinearDamping");
    RecordField(ar, m_fAngularDamping, "m_fAngularDamping");
    RecordField(ar, m_fMaxLinearSpeed, "m_fMaxLinearSpeed");
    RecordField(ar, m_fMinLinearSpeed, "m_fMinLinearSpeed");
    RecordField(ar, m_fMaxAngularSpeed, "m_fMaxAngularSpeed");
    RecordField(ar, m_fMaxLeverYaw, "m_fMaxLeverYaw");
    RecordField(ar, m_fMaxLeverPitch, "m_fMaxLeverPitch");
    RecordField(ar, m_fClimbPitch, "m_fClimbPitch");
    RecordField(ar, m_fLandPitch, "m_fLandPitch");
    RecordField(ar, m_fAniDelay, "m_fAniDelay");
    RecordField(ar, m_fHoverInterval, "m_fHoverInterval");
}

CBirdUnit::CBirdUnit() = default;

void CBirdUnit::Transfer(EdaxArchive& ar)
{
    CSwarmUnit::Transfer(ar);
    RecordField(ar, m_PhysParams, "m_PhysParams");
    RecordField(ar, m_sClashEffect, "m_sClashEffect");
    RecordField(ar, m_sSplashEffect, "m_sSplashEffect");
}

void CBirdUnit::LoadXml(XmlDocument& doc)
{
    CSwarmUnit::LoadXml(doc);
}

// Only another CBirdUnit supplies the flight state; for other units the work ends after CopyFrom.
// Inertia, squared speed limits and signal connections are not copied here, since CreatePhysics
// makes them for the copy's own actor.
void CBirdUnit::CopyKindFrom(const CSwarmUnit& other)
{
    CopyFrom(other);
    const auto* pOther = dynamic_cast<const CBirdUnit*>(&other);
    if (!pOther)
        return;
    m_PhysParams = pOther->m_PhysParams;
    m_vcForce = pOther->m_vcForce;
    m_vcLinearVelocity = pOther->m_vcLinearVelocity;
    m_vcAngularVelocity = pOther->m_vcAngularVelocity;
    m_fPitch = pOther->m_fPitch;
    m_fYaw = pOther->m_fYaw;
    m_fBank = pOther->m_fBank;
    m_vcPosition = pOther->m_vcPosition;
    m_mxOrientation = pOther->m_mxOrientation;
    m_bDead = pOther->m_bDead;
    m_bGliding = pOther->m_bGliding;
    m_fGlideTimer = pOther->m_fGlideTimer;
    m_sClashEffect = pOther->m_sClashEffect;
    m_sSplashEffect = pOther->m_sSplashEffect;
    m_fPrevHeight = pOther->m_fPrevHeight;
    m_vcTarget = pOther->m_vcTarget;
}

void CBirdUnit::CreatePhysics()
{
    ReleasePhysics();
    // A NaN radius becomes 0 and is then raised to kMinPhysRad, so the sphere has a usable size
    // even with a bad record.
    const float fRad = std::isfinite(m_PhysParams.m_fPhysRad) ? m_PhysParams.m_fPhysRad : 0.0f;
    CPhysShape* pShape = nullptr;
    CPhysActor* pActor = CreateSphereBody(kCollisionGroup, std::max(fRad, ambient::kMinPhysRad), &pShape);
    if (!pActor)
        return;
    if (rigid::Shape* pSdkShape = pShape ? pShape->GetSDKShape() : nullptr)
        pSdkShape->setFlag(rigid::ShapeTriggerAll, true);
    // NaN, zero or negative mass leaves the actor's mass untouched instead of passing the bad
    // value on.
    const float fMass = std::isfinite(m_PhysParams.m_fMass) && m_PhysParams.m_fMass > 0.0f ? m_PhysParams.m_fMass
                                                                                             : 0.0f;
    if (fMass > 0.0f) {
        pActor->SetMass(fMass, false);
        pActor->UpdateMassFromShapes(0.0f, fMass);
    }
    // Kinematic, so the solver does not move the body; its pose comes from SetGlobalPose as the
    // flight model computes it.
    pActor->SetKinematic(true);
    // Read after the mass is set, because the tensor depends on it. Fly divides torque by this
    // copy.
    m_vcInertia = pActor->GetMassSpaceInertiaTensor();
    // The flight state starts from where the unit stands.
    SetLocalMatrix(m_mxLocal);
    // Connected once the pose is seeded, so the first step does not start from stale flight state.
    m_connStep = pActor->m_sigPreStep.connect([this](CPhysActor*, float dt) { Fly(dt); });
    m_connContact = pActor->m_sigContact.connect([this](const PhysContactInfo& info) { OnContact(info); });
    m_connHit = pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) { OnHit(report); });
    // Squared once here so that LimitSpeed can compare without a root, for example 15 becomes 225.
    // Changing the limits in m_PhysParams later has no effect on it until the physics is created
    // again.
    m_fMaxLinearSpeedSq = m_PhysParams.m_fMaxLinearSpeed * m_PhysParams.m_fMaxLinearSpeed;
    m_fMaxAngularSpeedSq = m_PhysParams.m_fMaxAngularSpeed * m_PhysParams.m_fMaxAngularSpeed;
}

void CBirdUnit::SetEnabled(bool bEnabled)
{
    CSwarmUnit::SetEnabled(bEnabled);
    // Disabling a bird that has no body yet creates nothing. One that has a body is suspended with
    // its flight state kept.
    if (m_pPhysics)
        Suspend(!bEnabled);
    else if (bEnabled)
        CreatePhysics();
}

void CBirdUnit::SetLocalMatrix(const float4x3& m)
{
    CSwarmUnit::SetLocalMatrix(m);
    // Without physics only the base class takes the matrix; CreatePhysics calls this again to
    // derive the flight state.
    if (!m_pPhysics)
        return;
    const float3 vcForward = ambient::UnitOrZero(m.Row(2));
    m_fYaw = ambient::HeadingOf(vcForward);
    // m_fPitch is positive with the nose down, the opposite of elevation: a climb of 0.2 radians
    // is stored as -0.2.
    m_fPitch = -ambient::ElevationOf(vcForward);
    m_fBank = 0.0f;
    m_vcPosition = m.Translation();
    m_mxOrientation = m.Rotation();
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(m);
}

bool CBirdUnit::Update(const float4x3& mParentWorld)
{
    const float dt = ambient::FrameStep();
    CSwarmUnit::Update(mParentWorld);
    ComputeNodeWorlds();
    const float3 vcPosition = m_mxLocal.Translation();
    auto* pFlock = dynamic_cast<CBirdsSwarm*>(m_pSwarm);
    // Arrival is judged on the horizontal plane only, within one unit: dx = 0.6 and dz = 0.7 give
    // 0.85, so a new patrol point is drawn. Height differences do not count.
    const float dx = m_vcTarget.x - vcPosition.x;
    const float dz = m_vcTarget.z - vcPosition.z;
    if (pFlock && dx * dx + dz * dz < 1.0f)
        m_vcTarget = pFlock->PatrolPoint();
    const float3 vcDir = ambient::UnitOrZero(m_vcTarget - vcPosition);
    // Contacts and hits only subtract points; death is recognised here. Exactly 0 points still
    // counts as alive.
    if (m_PhysParams.m_fHitPoints < 0.0f)
        m_bDead = true;
    if (m_bDead)
        return Fall(dt);
    // The timer runs in both phases, and whichever phase finds it negative draws the next
    // interval.
    m_fGlideTimer -= dt;
    if (m_bGliding)
        Glide(dt);
    else
        SteerFlapping(vcDir, dt);
    return true;
}

// Returns false once the bird is to be removed. The force is its weight, which Fly divides by the
// mass again: mass 2 gives -19.62 and an acceleration of -9.81.
bool CBirdUnit::Fall(float dt)
{
    m_vcForce = {0.0f, -9.81f * m_PhysParams.m_fMass, 0.0f};
    const float fHeight = m_mxLocal.Translation().y;
    if (!m_sSplashEffect.IsEmpty() && ambient::CrossedZero(m_fPrevHeight, fHeight))
        ambient::StartEffectAt(m_sSplashEffect, m_mxLocal.Translation());
    m_fPrevHeight = fHeight;
    m_PhysParams.m_fAfterLifeTime -= dt;
    // Removal comes when the remaining time drops below 0, or at once when damage went past the
    // lower threshold: with a threshold of -50, a bird at -60 points vanishes in its first dead
    // frame.
    return !(m_PhysParams.m_fAfterLifeTime < 0.0f) &&
           !(m_PhysParams.m_fAnnihilateHitPoints > m_PhysParams.m_fHitPoints);
}

void CBirdUnit::SteerFlapping(const float3& vcDir, float dt)
{
    const SPhysParams& p = m_PhysParams;
    // The switch takes effect on the next frame; this one still gets flapping thrust.
    if (m_fGlideTimer < 0.0f) {
        m_fGlideTimer = ambient::RandUnit() * p.m_fHoverInterval;
        m_bGliding = true;
    }
    const float3 vcForward = m_mxOrientation.Row(2);
    if (Dot(vcDir, vcDir) > 0.0f) {
        // Thrust may leave the nose direction only by the lever limits. That sideways part is what
        // turns the bird, because Fly takes its torque from the cross product of nose and force.
        const float fYaw = ambient::ClampSymmetric(ambient::YawTo(vcForward, vcDir), p.m_fMaxLeverYaw);
        const float fPitch = ambient::ClampSymmetric(ambient::PitchTo(vcForward, vcDir), p.m_fMaxLeverPitch);
        m_vcForce = ambient::TurnedDirection(vcForward, fYaw, fPitch) * (p.m_fMaxLinearAcceleration * p.m_fMass);
    } else {
        // With no direction to the target the bird pushes straight ahead, which gives no turning
        // torque.
        m_vcForce = vcForward * (p.m_fMaxLinearAcceleration * p.m_fMass);
    }
    if (dynamic_cast<const CBirdsFacing*>(m_pFacing)) {
        // The wing beat loops every m_fAniDelay: with a delay of 0.5, time 0.2 samples phase 0.4.
        // A zero delay holds phase 0 and avoids the division.
        m_fAniTime += dt;
        if (m_fAniTime > p.m_fAniDelay)
            m_fAniTime = 0.0f;
        Animate(p.m_fAniDelay > 0.0f ? m_fAniTime / p.m_fAniDelay : 0.0f);
    }
}

void CBirdUnit::Glide(float dt)
{
    (void)dt;
    const SPhysParams& p = m_PhysParams;
    // A glide that runs out of time draws the length of the flapping to come. One cut short by the
    // speed or sea checks below keeps its timer, so flapping lasts only for the remainder.
    if (m_fGlideTimer < 0.0f) {
        m_fGlideTimer = ambient::RandUnit() * p.m_fHoverInterval;
        m_bGliding = false;
    }
    if (Dot(m_vcLinearVelocity, m_vcLinearVelocity) < p.m_fMinLinearSpeed * p.m_fMinLinearSpeed)
        m_bGliding = false;
    // At the sea it flaps up again rather than skim along the water.
    if (!(m_mxLocal.Translation().y > kSeaLevel))
        m_bGliding = false;
    // The weaker thrust lies exactly along the nose, so it adds no turn; wings are held at the
    // start of the flying animation.
    m_vcForce = m_mxOrientation.Row(2) * (p.m_fMass * p.m_fMinLinearAcceleration);
    Animate(0.0f);
}

void CBirdUnit::Animate(float fTime)
{
    if (const auto* pFacing = dynamic_cast<const CBirdsFacing*>(m_pFacing))
        if (pFacing->GetFlyAnimation() >= 0)
            SampleNodes(pFacing->GetFlyAnimation(), fTime);
}
