/*
 * Simulates a floating piece of garbage as a physics sphere whose mass and centre come from a list
 * of mass points. The body is made when the unit is first enabled, and from then on Update takes
 * the unit's matrix from it. Update also switches the unit by its distance to the camera, moves
 * its emitter, starts splashes and, once the hit points are negative, breaks it into a swarm of
 * fragments. The squared splash speed and the mass values are derived, so loading and copying both
 * recompute them.
 */
#include "ambient/CGarbageUnit.h"

#include "ambient/AmbientFrame.h"
#include "ambient/AmbientRandom.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CRootObject.h"

#include <algorithm>

void CGarbageUnit::SPhysPoint::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_vcLocalPos, "m_vcLocalPos");
    RecordField(ar, m_fRad, "m_fRad");
    RecordField(ar, m_fMass, "m_fMass");
}

CGarbageUnit::CGarbageUnit() = default;

CGarbageUnit::~CGarbageUnit()
{
    ReleasePhysics();
    ReleaseEmitter();
}

// The sunk part counts as a box 2 fRad wide and fDepth + fRad high, with the depth capped at fRad.
// A radius of 0.5 with u = 1 gives 4905 at depth 0 and 9810 from depth 0.5 on. A sphere wholly
// above the water, or a NaN depth, gives 0; u from 0 to 1 varies the force between 90 and 100
// percent.
float CGarbageUnit::BuoyancyForce(float fDepth, float fRad, float u)
{
    if (!(fDepth >= -fRad))
        return 0.0f;
    const float d = std::min(fDepth, fRad);
    return (d + fRad) * fRad * fRad * 4.0f * 9810.0f * (0.9f + 0.1f * u);
}

void CGarbageUnit::Transfer(EdaxArchive& ar)
{
    CSwarmUnit::Transfer(ar);
    RecordField(ar, m_fPhysRad, "m_fPhysRad");
    RecordField(ar, m_fLinearDamping, "m_fLinearDamping");
    RecordField(ar, m_fAngularDamping, "m_fAngularDamping");
    RecordField(ar, m_fHitPoints, "m_fHitPoints");
    RecordField(ar, m_fImpactThreshold, "m_fImpactThreshold");
    RecordField(ar, m_fSplashSpeed, "m_fSplashSpeed");
    RecordField(ar, m_sFragments, "m_sFragments");
    RecordField(ar, m_sMaterial, "m_sMaterial");
    RecordField(ar, m_vecPoint, "m_vecPoint");
    RecordField(ar, m_sEmitter, "m_sEmitter");
}

void CGarbageUnit::LoadXml(XmlDocument& doc)
{
    CSwarmUnit::LoadXml(doc);
    // Derived from fields the base call has just read, so these two steps must come after it.
    m_fSplashSpeedSq = m_fSplashSpeed * m_fSplashSpeed;
    ComputeMassProperties();
}

void CGarbageUnit::ComputeMassProperties()
{
    m_fTotalMass = 0.0f;
    float3 vcWeighted{};
    for (const SPhysPoint& point : m_vecPoint) {
        m_fTotalMass += point.m_fMass;
        vcWeighted = vcWeighted + point.m_vcLocalPos * point.m_fMass;
    }
    // The mean of the points weighted by mass: mass 1 at x = 0 and mass 3 at x = 4 put the centre
    // at x = 3. An empty list leaves the total at 0, hence the guarded inverse.
    m_vcCentreOfMass = vcWeighted * ambient::SafeInverse(m_fTotalMass);
}

void CGarbageUnit::CopyKindFrom(const CSwarmUnit& other)
{
    CopyFrom(other);
    const auto* pOther = dynamic_cast<const CGarbageUnit*>(&other);
    // A unit of another kind shares only what CopyFrom handles.
    if (!pOther)
        return;
    m_fPhysRad = pOther->m_fPhysRad;
    m_fLinearDamping = pOther->m_fLinearDamping;
    m_fAngularDamping = pOther->m_fAngularDamping;
    m_fHitPoints = pOther->m_fHitPoints;
    m_fImpactThreshold = pOther->m_fImpactThreshold;
    m_fSplashSpeed = pOther->m_fSplashSpeed;
    m_sFragments = pOther->m_sFragments;
    m_sMaterial = pOther->m_sMaterial;
    m_vecPoint.SetSize(0);
    for (const SPhysPoint& point : pOther->m_vecPoint)
        m_vecPoint.Add(point);
    m_sEmitter = pOther->m_sEmitter;
    m_sSplashEffect = pOther->m_sSplashEffect;
    ReplaceEmitter(m_pEmitter.Get() != nullptr);
    m_fSplashSpeedSq = m_fSplashSpeed * m_fSplashSpeed;
    ComputeMassProperties();
}

CParticleEmitter* CGarbageUnit::GetEmitter() const
{
    return dynamic_cast<CParticleEmitter*>(m_pEmitter.Get());
}

void CGarbageUnit::ReleaseEmitter()
{
    if (CAbstract3DObject* pEmitter = m_pEmitter.Get()) {
        // Cleared before the release, so the member no longer points at the emitter while it goes
        // away.
        m_pEmitter.Reset(nullptr);
        pEmitter->Release();
    }
}

void CGarbageUnit::ReplaceEmitter(bool bHadOne)
{
    if (bHadOne) {
        ReleaseEmitter();
        return;
    }
    if (m_sEmitter.IsEmpty())
        return;
    CRootObject* pRoot = CRootObject::Current();
    const ParticleEffectDesc* pEffect = ParticleServices::Get().FindEffect(m_sEmitter);
    if (!pRoot || !pEffect)
        return;
    if (CParticleEmitter* pEmitter = ParticleServices::Get().CreateEmitter(pRoot, pEffect, 0)) {
        // The emitter hangs on the scene root and not on the unit, which is why Update has to copy
        // the unit's position into it.
        pRoot->AttachChild(pEmitter);
        m_pEmitter.Reset(pEmitter);
    }
}

void CGarbageUnit::CreatePhysics()
{
    CPhysActor* pActor = CreateSphereBody(kCollisionGroup, m_fPhysRad);
    if (!pActor)
        return;
    // With a density of zero, the total mass alone sets the body's mass. This recomputes the mass
    // centre from the shapes, so the centre from the mass points has to be set afterwards.
    pActor->UpdateMassFromShapes(0.0f, m_fTotalMass);
    if (!pActor->IsImmovable() && !pActor->IsKinematic())
        pActor->SetCMassOffsetLocalPosition(m_vcCentreOfMass);
    pActor->SetLinearDamping(m_fLinearDamping);
    pActor->SetAngularDamping(m_fAngularDamping);
    pActor->SetGlobalPose(m_mxLocal);
    // The handlers capture this unit, so the connections must not outlive it.
    m_connStep = pActor->m_sigPreStep.connect([this](CPhysActor*, float) { ApplyBuoyancy(); });
    m_connContact = pActor->m_sigContact.connect([this](const PhysContactInfo& info) { OnImpact(info); });
    m_connHit = pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) { OnHit(report); });
    // The body starts suspended; SetEnabled, which creates it, lifts that right afterwards.
    Suspend(true);
}

void CGarbageUnit::SetEnabled(bool bEnabled)
{
    CSwarmUnit::SetEnabled(bEnabled);
    if (bEnabled && !m_pPhysics)
        CreatePhysics();
    // Tested again because the creation above may have failed.
    if (m_pPhysics)
        Suspend(!bEnabled);
    if (CParticleEmitter* pEmitter = GetEmitter()) {
        if (bEnabled && !pEmitter->IsActive())
            pEmitter->Start(-1.0f, -1, false);
        else if (!bEnabled)
            pEmitter->Stop();
    }
}

void CGarbageUnit::SetLocalMatrix(const float4x3& m)
{
    CSwarmUnit::SetLocalMatrix(m);
    // Update reads the pose back from the actor, so a matrix stored only here would be overwritten
    // on the next update.
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(m);
}

bool CGarbageUnit::Update(const float4x3& mParentWorld)
{
    if (const CPhysActor* pActor = GetActor())
        m_mxLocal = pActor->GetGlobalPose();
    CSwarmUnit::Update(mParentWorld);
    const float3 vcPosition = m_mxWorld.Translation();
    if (const ICamera* pCamera = CurrentFrame().pCamera) {
        const float3 d = pCamera->GetEyePosition() - vcPosition;
        // Squared distances avoid a root, and a unit exactly at the limit counts as near.
        // SetEnabled is called only when the answer changes.
        const bool bNear = !(Dot(d, d) > m_fEnableDistanceSq);
        if (bNear != m_bEnabled)
            SetEnabled(bNear);
    }
    if (CParticleEmitter* pEmitter = GetEmitter())
        pEmitter->GetLocalPosition() = vcPosition;
    SplashWhenCrossing(vcPosition);
    // Zero hit points still keep the unit whole; only a negative value breaks it.
    if (!(m_fHitPoints < 0.0f))
        return true;
    Break();
    return false;
}

void CGarbageUnit::SplashWhenCrossing(const float3& vcPosition)
{
    const float fHeight = vcPosition.y;
    // Height 0 serves as the water level here. Without an actor the speed is zero, which never
    // exceeds the squared threshold, so no effect starts.
    if (!m_sSplashEffect.IsEmpty() && ambient::CrossedZero(m_fPrevHeight, fHeight)) {
        const CPhysActor* pActor = GetActor();
        const float3 v = pActor ? pActor->GetLinearVelocity() : float3{};
        if (Dot(v, v) > m_fSplashSpeedSq)
            ambient::StartEffectAt(m_sSplashEffect, vcPosition);
    }
    // Stored even when no effect started, so one crossing is tested only once.
    m_fPrevHeight = fHeight;
}

void CGarbageUnit::Break()
{
    if (CParticleEmitter* pEmitter = GetEmitter())
        pEmitter->Stop();
    if (m_sFragments.IsEmpty())
        return;
    // A unit without a swarm, or whose swarm has no owner, falls back to the lots found globally.
    CLots* pLots = m_pSwarm && m_pSwarm->GetOwner() ? m_pSwarm->GetOwner() : CLots::FindLots();
    // The new swarm's name joins both names: a unit "crate" with fragments "planks" asks for
    // "crate_planks".
    if (pLots)
        pLots->PutSwarmAtPos(m_sFragments, m_sName + "_" + m_sFragments, m_mxWorld.Translation());
}
