/*
 * Sets up a dolphin: its tuning record, its copying and its sphere body, whose pre-step signal
 * runs Swim. Loading and copying both end in CreatePhysics, which rebuilds the body from the
 * parameters and leaves it suspended until SetEnabled(true). Body and m_mxLocal share one pose:
 * SetLocalMatrix pushes it into the body and Update reads it back.
 */
#include "ambient/CDolphinUnit.h"

#include "ambient/AmbientFrame.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/ProjectileHitReport.h"

#include <algorithm>
#include <cmath>

void CDolphinUnit::SPhysParams::Transfer(EdaxArchive& ar)
{
    // The strings are the record's keys, so they must stay as they are even if a member is
    // renamed.
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_fHitPoints, "m_fHitPoints");
    RecordField(ar, m_fAnnihilateHitPoints, "m_fAnnihilateHitPoints");
    RecordField(ar, m_fAfterLifeTime, "m_fAfterLifeTime");
    RecordField(ar, m_fPhysRad, "m_fPhysRad");
    RecordField(ar, m_fMass, "m_fMass");
    RecordField(ar, m_fLever, "m_fLever");
    RecordField(ar, m_fBuoyancyLever, "m_fBuoyancyLever");
    RecordField(ar, m_fMaxLinearAcceleration, "m_fMaxLinearAcceleration");
    RecordField(ar, m_fMinLinearAcceleration, "m_fMinLinearAcceleration");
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
    RecordField(ar, m_fJumpInterval, "m_fJumpInterval");
    RecordField(ar, m_fSplashVelThreshold, "m_fSplashVelThreshold");
}

CDolphinUnit::CDolphinUnit() = default;

float CDolphinUnit::BuoyancyForce(float fDepth, float fRad)
{
    // The negated test also gives a NaN depth no lift.
    if (!(fDepth > -fRad))
        return 0.0f;
    // The submerged height, at most 2R, times a square base of side 2R, times 9810. With R = 0.5,
    // depth 0 gives 0.5 * 0.25 * 4 * 9810 = 4905, and a depth of 0.5 or more gives 9810.
    return (std::min(fRad, fDepth) + fRad) * fRad * fRad * 4.0f * 9810.0f;
}

void CDolphinUnit::Transfer(EdaxArchive& ar)
{
    CSwarmUnit::Transfer(ar);
    RecordField(ar, m_PhysParams, "m_PhysParams");
    RecordField(ar, m_sClashEffect, "m_sClashEffect");
    RecordField(ar, m_sSplashEffect, "m_sSplashEffect");
}

void CDolphinUnit::LoadXml(XmlDocument& doc)
{
    CSwarmUnit::LoadXml(doc);
    CreatePhysics();
}

void CDolphinUnit::CopyKindFrom(const CSwarmUnit& other)
{
    CopyFrom(other);
    if (const auto* pOther = dynamic_cast<const CDolphinUnit*>(&other)) {
        m_PhysParams = pOther->m_PhysParams;
        m_sClashEffect = pOther->m_sClashEffect;
        m_sSplashEffect = pOther->m_sSplashEffect;
        m_vcTarget = pOther->m_vcTarget;
    }
    // The copy gets a body of its own, made last because radius, mass and splash threshold come
    // from the parameters copied above.
    CreatePhysics();
}

void CDolphinUnit::CreatePhysics()
{
    // Squared once here, so Update can compare it with Dot(v, v) without a root.
    m_fSplashSpeedSq = m_PhysParams.m_fSplashVelThreshold * m_PhysParams.m_fSplashVelThreshold;
    ReleasePhysics();
    // A non-finite radius becomes 0 and is then raised to kMinPhysRad with the other small ones.
    const float fRad = std::isfinite(m_PhysParams.m_fPhysRad) ? m_PhysParams.m_fPhysRad : 0.0f;
    if (CPhysActor* pActor = CreateSphereBody(kCollisionGroup, std::max(fRad, ambient::kMinPhysRad))) {
        if (std::isfinite(m_PhysParams.m_fMass) && m_PhysParams.m_fMass > 0.0f)
            pActor->UpdateMassFromShapes(0.0f, m_PhysParams.m_fMass);
        pActor->SetKinematic(false);
        pActor->SetGlobalPose(m_mxLocal);
        m_connStep = pActor->m_sigPreStep.connect([this](CPhysActor*, float) { Swim(); });
        // Dolphins take no damage: contacts and hits are heard and ignored.
        m_connContact = pActor->m_sigContact.connect([](const PhysContactInfo&) {});
        m_connHit = pActor->m_sigBulletHit.connect([](const ProjectileHitReport&) {});
    }
    // Must follow the connects: the block acts on the connections just made, and new ones start
    // unblocked.
    Suspend(true);
}

void CDolphinUnit::SetEnabled(bool bEnabled)
{
    CSwarmUnit::SetEnabled(bEnabled);
    Suspend(!bEnabled);
}

void CDolphinUnit::SetLocalMatrix(const float4x3& m)
{
    CSwarmUnit::SetLocalMatrix(m);
    // The body has to move too, or the next Update would overwrite the matrix with the body's old
    // pose.
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(m);
}
