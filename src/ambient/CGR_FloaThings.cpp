/*
 * Keeps a piece of debris afloat as a sphere actor and replaces it with fragments once it is
 * broken. Create copies the spawn record, builds the actor and connects its signals; from then on
 * the physics step adds buoyancy and drag, while Update chooses between sleep and waking by camera
 * distance and takes the draw matrix from the actor's pose. m_bAsleep carries that choice from
 * Update to the physics step. The hit handlers lower the strength and CheckBroken marks the state
 * dead, but the fragments are spawned only by the next Update that finds the thing awake.
 */
#include "ambient/CGR_FloaThings.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CGR_GeneralManager.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"

#include <cmath>
#include <numbers>

const char CGR_FloaThings::TYPEID[] = "CGR_FloaThings::TYPEID";

// Only the fields a sub-kind names are written. The others, such as topHeight and linearDrag, keep
// what the record already held, and explosive is touched by BARREL alone.
bool CGR_FloaThings::ApplySubKind(SpawnRecord& record, const StringA& sSubKind, float& fClearance)
{
    if (sSubKind == "BARREL") {
        record.heading = ambient::RandAngle();
        record.tilt = 0.01f + ambient::RandUnit() * 0.04f;
        record.radius = 0.8f;
        record.bottomBuoyancy = 0.3f + ambient::RandUnit() * 0.4f;
        record.topBuoyancy = 0.3f + ambient::RandUnit() * 1.2f;
        record.strength = 500.0f;
        // The lowest random bit decides, so about half of the barrels are explosive.
        record.explosive = (os::Random::Next() & 1) != 0;
        record.ramThreshold = 40.0f;
        record.waterlineOffset = 0.3f;
        record.mesh = "barrel_part.vq";
        record.kind = "BARREL";
        fClearance = 0.7f;
        return true;
    }
    if (sSubKind == "BOX") {
        record.heading = ambient::RandAngle();
        record.tilt = 0.0f;
        record.radius = 0.8f;
        record.bottomBuoyancy = 0.2f + ambient::RandUnit() * 0.8f;
        record.topBuoyancy = record.bottomBuoyancy;
        record.strength = 150.0f;
        record.ramThreshold = 20.0f;
        record.waterlineOffset = 0.3f;
        record.mesh = "box_part.vq";
        record.kind = "BOX";
        fClearance = 0.5f;
        return true;
    }
    if (sSubKind == "BOARD") {
        record.heading = ambient::RandAngle();
        record.tilt = std::numbers::pi_v<float> / 2.0f;
        record.radius = 0.7f;
        record.bottomBuoyancy = 0.1f;
        record.topBuoyancy = 0.1f;
        record.angularDrag = 0.95f;
        record.strength = 999999.0f;
        // A ram costs strength only when its burst is longer than this threshold, so in practice
        // rams do not wear a board. OnContact also spares boards from blast loss, which leaves
        // bullets.
        record.ramThreshold = 999999.0f;
        record.waterlineOffset = 0.4f;
        record.mesh = "box_part.vq";
        // Boards share the box mesh, so the kind text is what tells them apart when OnContact
        // checks for a board.
        record.kind = "BOARD";
        fClearance = 1.0f;
        return true;
    }
    return false;
}

CGR_FloaThings::CGR_FloaThings()
{
    m_pTypeId = TYPEID;
}

CGR_FloaThings::~CGR_FloaThings()
{
    // The connected lambdas hold a plain this pointer, so they must be cut before the object goes,
    // or a later signal from the actor would call into freed memory.
    m_connStep.disconnect();
    m_connContact.disconnect();
    m_connHit.disconnect();
}

void CGR_FloaThings::Create(const SpawnRecord& record)
{
    m_vcPosition = record.position;
    m_fHeading = record.heading;
    m_fTilt = record.tilt;
    m_fRadius = record.radius;
    m_fTopHeight = record.topHeight;
    m_fBottomHeight = record.bottomHeight;
    m_fBottomBuoyancy = record.bottomBuoyancy;
    m_fTopBuoyancy = record.topBuoyancy;
    m_fLinearDrag = record.linearDrag;
    m_fAngularDrag = record.angularDrag;
    m_fStrength = record.strength;
    m_bExplosive = record.explosive;
    m_fRamThreshold = record.ramThreshold;
    m_fWaterlineOffset = record.waterlineOffset;
    m_sMeshName = record.mesh;
    m_sKind = record.kind;
    // The mass is not given separately but follows from the lift: a board with 0.1 at each end
    // weighs 0.2.
    m_fMass = m_fBottomBuoyancy + m_fTopBuoyancy;
    // Both points are in the actor's own space; ApplyBuoyancy moves them into the world with the
    // current pose.
    m_vcTopPoint = {0.0f, m_fTopHeight, 0.0f};
    m_vcBottomPoint = {0.0f, -m_fBottomHeight, 0.0f};
    CPhysActor* pActor = GetPhysModel() ? GetPhysModel()->AddActor(false) : nullptr;
    // Without an actor the values above are still set, but no signal is connected, so neither
    // physics steps nor hits reach this thing.
    if (!pActor)
        return;
    pActor->SetCollisionGroup(kCollisionGroup);
    pActor->CreateSphereShape(float3{}, m_fRadius);
    // The lift comes from ApplyBuoyancy at two points, so the actor's own buoyancy is switched
    // off.
    pActor->SetBuoyancy(false);
    pActor->UpdateMassFromShapes(0.0f, m_fMass);
    if (!pActor->IsImmovable() && !pActor->IsKinematic())
        pActor->SetLinearVelocity(float3{});
    pActor->SetGlobalPose(MatrixFromAngles(m_fHeading, 0.0f, m_fTilt, m_vcPosition));
    m_connStep = pActor->m_sigPreStep.connect([this](CPhysActor*, float) { OnPhysicsStep(); });
    m_connContact = pActor->m_sigContact.connect([this](const PhysContactInfo& info) { OnContact(info); });
    m_connHit = pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) { OnHit(report); });
}

void CGR_FloaThings::OnPhysicsStep()
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    // The return comes before any force is added, so a sleeping thing costs no buoyancy or drag
    // work.
    if (m_bAsleep) {
        if (!pActor->IsSleeping())
            pActor->PutToSleep();
        return;
    }
    if (pActor->IsSleeping())
        pActor->WakeUp();
    const float4x3 pose = pActor->GetGlobalPose();
    ApplyBuoyancy(*pActor, pose);
    const float3 v = pActor->GetLinearVelocity();
    const float3 w = pActor->GetAngularVelocity();
    // Drag grows with the square of the speed: at speed 3 and a drag of 0.9 the opposing force is
    // 0.9 * 3 * 3 = 8.1.
    pActor->AddForce(v * (-m_fLinearDrag * Length(v)));
    pActor->AddTorque(w * (-m_fAngularDrag * Length(w)));
    // Turns the first axis back toward the horizontal.
    const float3 a = pose.Row(0);
    float3 n{a.x, 0.0f, a.z};
    const float fLength = Length(n);
    if (fLength > 0.0f)
        n = n * ambient::SafeInverse(fLength);
    const float3 torque{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
    pActor->AddTorque(torque * kRightingTorque);
}

void CGR_FloaThings::ApplyBuoyancy(CPhysActor& actor, const float4x3& pose)
{
    const float3 points[2] = {TransformPoint(m_vcTopPoint, pose), TransformPoint(m_vcBottomPoint, pose)};
    const float buoyancy[2] = {m_fTopBuoyancy, m_fBottomBuoyancy};
    for (int i = 0; i < 2; ++i) {
        const float3& p = points[i];
        // The offset lets a point be lifted while it is still slightly above the water. With water
        // at 0, the point at 0.1 and an offset of 0.3, the depth counts as 0.2; a buoyancy of 0.5
        // then gives 25 * 0.2 * 0.5 = 2.5 upward. A point higher than the offset gets no lift.
        const float fDepth = WaterHeightAt(p.x, p.z) - p.y + m_fWaterlineOffset;
        if (fDepth > 0.0f)
            actor.AddForceAtPos(float3{0.0f, kBuoyancyScale * fDepth * buoyancy[i], 0.0f}, p);
    }
}

bool CGR_FloaThings::Update(const float4x3& mParentWorld)
{
    // With no camera the thing counts as near and stays awake. Beyond the limit Update ends here,
    // so a dead thing far away breaks apart only once the camera is back in range.
    if (const ICamera* pCamera = CurrentFrame().pCamera) {
        if (Length(pCamera->GetEyePosition() - m_vcPosition) > kSleepDistance) {
            m_bAsleep = true;
            return true;
        }
    }
    m_bAsleep = false;
    if (m_nState != kNormal && m_nState != kDead)
        return true;
    // Must run before the height test below, which then sees the height BreakApart has set within
    // the same frame.
    if (m_nState == kDead)
        BreakApart();
    if (const CPhysActor* pActor = GetActor())
        m_mxDraw = pActor->GetGlobalPose() * mParentWorld;
    if (m_vcPosition.y < kLeaveHeight)
        Leave();
    return true;
}

void CGR_FloaThings::BreakApart()
{
    // The dead state alone is not enough: if SetStrength has raised the strength to zero or more,
    // nothing is spawned.
    if (!(m_fStrength < 0.0f))
        return;
    const CPhysActor* pActor = GetActor();
    const float3 vcAt = (pActor ? pActor->GetGlobalPosition() : m_vcPosition) + float3{0.0f, 0.5f, 0.0f};
    CGR_GeneralManager::SpawnParam param;
    param.vcBurst = m_vcBurst;
    param.fSpread = m_fSpread;
    // The fixed name puts the fragments of all broken things into one group, which SpawnGroup
    // creates on first use and finds again later. Burst and spread are those left by the latest
    // hit.
    CGR_GeneralManager::SpawnGroup(vcAt, kFragments, 0.0f, 0.0f, param, "FRAGMENTS", "Frags", m_sMeshName);
    m_vcPosition.y = kGoneHeight;
}

// Only marks the state, so that no fragments are created inside the physics callbacks that call
// this.
void CGR_FloaThings::CheckBroken()
{
    if (m_nState != kDead && m_fStrength < 0.0f)
        m_nState = kDead;
}
