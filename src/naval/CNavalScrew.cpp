/*
 * Turns the revolutions of a machine section into thrust on the hull, a spinning mesh, an engine
 * sound and a bubble trail. Loading creates the mesh and attaches mesh and sound as children;
 * AttachToOwner then looks up both sections by name and connects to the hull actor's pre-step
 * signal. From there two paths run: the physics step works out a force and its point from the
 * actor's pose and the water height, while Update handles the visible angle, the sound and the
 * bubbles. Both share the section pointers and accept null in them, so ForgetComponent has to
 * clear them when a section goes.
 */
#include "naval/CNavalScrew.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "edax/RecordField.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalWater.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterSeam.h"
#include "config/ICamera.h"
#include "scene/CSceneObject.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CGameObject.h"

#include <cmath>

namespace navalscrew {

constexpr float kDegToRad = 0.01745328f;

// NaN and infinity become 0, so one bad number in a description or a saved state cannot spread
// through the angles, matrices and forces computed from it.
float FiniteOrZero(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace navalscrew

void CNavalScrew::SBubbleEmy::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_sEmitter, "m_sEmitter");
    MemberField(ar, m_sLocator, "m_sLocator");
    MemberField(ar, m_fMinSpeed, "m_fMinSpeed");
    MemberField(ar, m_fMaxSpeed, "m_fMaxSpeed");
    MemberField(ar, m_fSpeedCoefficient, "m_fSpeedCoefficient");
}

void CNavalScrew::SBubbleEmy::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The range is derived here and not transferred, so changing either limit later leaves
    // GetIntensity with the old divisor.
    m_fSpeedRange = m_fMaxSpeed - m_fMinSpeed;
}

// Creates the emitter at most once: on a repeated call m_pEmitter is already set, and only the
// screw and the node number are refreshed.
void CNavalScrew::SBubbleEmy::Bind(CNavalScrew& screw, CAbstract3DObject* pHullPart)
{
    m_pScrew = &screw;
    auto* pPart = dynamic_cast<CGameObject*>(pHullPart);
    // A node of 0 or more also proves that pPart is not null, which the calls through pPart below
    // rely on.
    m_nNode = pPart && pPart->GetMesh() && !m_sLocator.IsEmpty() ? pPart->GetMesh()->FindNode(m_sLocator) : -1;
    if (m_pEmitter || m_nNode < 0 || m_sEmitter.IsEmpty())
        return;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(m_sEmitter);
    m_pEmitter = pEffect ? particles.CreateEmitter(pPart->GetRoot(), pEffect, 0) : nullptr;
    if (!m_pEmitter)
        return;
    pPart->AttachChildToLocatorId(m_pEmitter, m_nNode);
    m_pEmitter->m_vcWaterTestOffset = float3{0.0f, 0.5f, 0.0f};
}

// Maps the speed linearly over the window, both ends excluded. With limits 1 and 5 and a
// coefficient of 2, a speed of 3 gives (3 - 1) / 4 * 2 = 1. A NaN speed fails the negated test and
// counts as outside.
float CNavalScrew::SBubbleEmy::GetIntensity(float s) const noexcept
{
    if (!(m_fMinSpeed < s && s < m_fMaxSpeed))
        return -1.0f;
    // A window may be open and still narrower than 1e-6; the intensity is then 0 instead of a
    // quotient with a vanishing divisor.
    return std::fabs(m_fSpeedRange) > 1e-6f ? (s - m_fMinSpeed) / m_fSpeedRange * m_fSpeedCoefficient : 0.0f;
}

void CNavalScrew::SBubbleEmy::Update()
{
    if (!m_pEmitter || !m_pScrew)
        return;
    const CNavalMachineSection* pSection = m_pScrew->GetDriveSection();
    // The sign is dropped, so running astern bubbles like running ahead: a setting of -120 gives s
    // = 2.
    const float s = pSection ? std::fabs(pSection->GetEngineSetting() / 60.0f) : 0.0f;
    const float fIntensity = GetIntensity(s);
    if (fIntensity < 0.0f) {
        if (m_pEmitter->IsActive())
            m_pEmitter->Stop();
        return;
    }
    const FrameValues& frame = CurrentFrame();
    const float3 vcPos = m_pEmitter->GetPosition();
    // Without a camera there is nothing to measure against, and the emitter counts as near.
    bool bNear = true;
    if (const ICamera* pCamera = frame.pCamera) {
        const float3 d = pCamera->GetEyePosition() - vcPos;
        // 40000 is 200 squared, compared with the horizontal distance only; height plays no part
        // in it. The sphere test wants a position relative to the frame's origin, and its result 0
        // is the one that lets the emitter run.
        bNear = d.x * d.x + d.z * d.z <= 40000.0f && pCamera->IsSphereVisibleRelative(vcPos - frame.vcOrigin, 5.0f) == 0;
    }
    // Start and Stop are called on a change only, so an emitter that is already running is not
    // started again on each update.
    if (m_pEmitter->IsActive() && !bNear)
        m_pEmitter->Stop();
    else if (!m_pEmitter->IsActive() && bNear)
        m_pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
    m_pEmitter->m_fNumberMultiplier = fIntensity;
}

void CNavalScrew::CScrewSound::Transfer(EdaxArchive& ar)
{
    C3DSound::Transfer(ar);
    RecordField(ar, m_fMinPitch, "min_pitch");
    RecordField(ar, m_fMaxPitch, "max_pitch");
}

CNavalScrew::CNavalScrew(CNavalObject* pOwner)
    : CNavalInteractiveComponent(pOwner), m_pScrewSound(std::make_unique<CScrewSound>())
{
}

CNavalScrew::~CNavalScrew()
{
    // Disconnected before the members go, so the hull's signal can no longer reach OnPhysicsStep
    // on a dying screw.
    m_connForce.disconnect();
}

CAbstract3DObject::TypeId CNavalScrew::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kScrew);
}

void CNavalScrew::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_square, "square");
    RecordField(ar, m_bInverseRotation, "inverse_rotation");
    RecordField(ar, m_angle, "angle");
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sMachineSection, "machine_section");
    RecordField(ar, m_sRoolSection, "rool_section");
    RecordField(ar, m_forceAtMaxAngle, "force_at_max_angle");
    RecordField(ar, m_horizAngle, "horiz_angle");
    RecordField(ar, m_horizTurnAngle, "horiz_turn_angle");
    RecordField(ar, static_cast<EdaxStruct&>(m_bubbleEmy), "bubble_emitter");
    RecordField(ar, static_cast<EdaxStruct&>(*m_pScrewSound), "screw_sound");
}

// m_horizTurnAngle and m_forceAtMaxAngle are not part of the state and keep the values from the
// description.
bool CNavalScrew::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    pState->TransferFloat("m_square", &m_square);
    pState->TransferFloat("m_angle", &m_angle);
    pState->TransferFloat("m_horizAngle", &m_horizAngle);
    if (pState->GetDirection() == SaveLoadSystem::State::Save) {
        pState->SetMatrix("m_ownerSpaceTransform", m_ownerSpaceTransform);
    } else {
        float4x3 m;
        // Read into a local first: when GetMatrix returns false, the present transform stays as it
        // is.
        if (pState->GetMatrix("m_ownerSpaceTransform", m))
            m_ownerSpaceTransform = m;
    }
    for (float* p : {&m_square, &m_angle, &m_horizAngle})
        *p = navalscrew::FiniteOrZero(*p);
    return true;
}

void CNavalScrew::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    for (float* p : {&m_square, &m_angle, &m_horizAngle, &m_horizTurnAngle, &m_forceAtMaxAngle})
        *p = navalscrew::FiniteOrZero(*p);
    // Drops whole turns and keeps the sign: 725 becomes 5, -725 becomes -5.
    m_angle -= std::trunc(m_angle / 360.0f) * 360.0f;
    // A turn angle of 0 stands for "same as the horizontal angle", which makes the tilt in
    // ComputeThrustInFrame zero.
    if (m_horizTurnAngle == 0.0f)
        m_horizTurnAngle = m_horizAngle;
    for (float* p : {&m_pScrewSound->m_fMinPitch, &m_pScrewSound->m_fMaxPitch})
        *p = navalscrew::FiniteOrZero(*p);
    // A mesh from an earlier load is released here only while it has no parent, since an attached
    // one is held by its parent.
    if (m_pMesh && !m_pMesh->GetParent())
        m_pMesh->Release();
    m_pMesh = m_sMesh.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    if (m_pMesh)
        AttachChild(m_pMesh);
    m_pScrewSound->SetFlags(C3DSound::NotAboveWater);
    // The sound object lives as long as the screw, so a second load finds it attached already and
    // must not attach it twice.
    if (m_pScrewSound->GetParent() != this)
        AttachChild(m_pScrewSound.get());
}

void CNavalScrew::AttachToOwner()
{
    CNavalInteractiveComponent::AttachToOwner();
    // Old links are dropped before anything else: a call without an owner leaves the screw
    // unlinked, and a repeated call does not connect the step twice.
    m_pMachineSection = nullptr;
    m_pRoolSection = nullptr;
    m_connForce.disconnect();
    if (!m_pOwner)
        return;
    // A component of another kind under that name casts to null. Without a machine section n is 0
    // and no thrust results; without a steering section the thrust stays along the shaft.
    m_pMachineSection = dynamic_cast<CNavalMachineSection*>(m_pOwner->FindComponentByName(m_sMachineSection));
    m_pRoolSection = dynamic_cast<CNavalRoolSection*>(m_pOwner->FindComponentByName(m_sRoolSection));
    m_ownerSpaceTransform = m_pOwner->GetOwnerSpaceTransform(*this);
    if (CPhysActor* pHull = m_pOwner->GetHullActor())
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalScrew::OnPhysicsStep));
    m_bubbleEmy.Bind(*this, m_pOwner->GetHullPartObject(m_dwHullPart));
}

// Only addresses are compared. Afterwards the physics step and Update treat the section as absent
// instead of following a dangling pointer.
void CNavalScrew::ForgetComponent(const CNavalComponent& gone)
{
    if (m_pMachineSection == &gone)
        m_pMachineSection = nullptr;
    if (m_pRoolSection == &gone)
        m_pRoolSection = nullptr;
}

// Turns the frame about its own first axis by mixing rows 1 and 2; row 0 and the translation stay.
// At 90 degrees row 2, the direction of thrust, becomes the negated old row 1.
float4x3 CNavalScrew::ThrustFrame(const float4x3& mxActorPose) const
{
    float4x3 frame = m_ownerSpaceTransform;
    if (m_horizAngle != 0.0f) {
        const float c = std::cos(m_horizAngle * navalscrew::kDegToRad);
        const float s = std::sin(m_horizAngle * navalscrew::kDegToRad);
        // Both rows are copied first, because the second SetRow still needs row 1 as it was before
        // the turn.
        const float3 r1 = frame.Row(1);
        const float3 r2 = frame.Row(2);
        frame.SetRow(1, r1 * c + r2 * s);
        frame.SetRow(2, r2 * c - r1 * s);
    }
    return frame * mxActorPose;
}

bool CNavalScrew::ComputeThrust(const float4x3& mxActorPose, float fWaterHeight, float3& vForce, float3& vPoint) const
{
    return ComputeThrustInFrame(ThrustFrame(mxActorPose), fWaterHeight, vForce, vPoint);
}

// vPoint is set even when the result is false; vForce is written only once a force has been worked
// out, so callers must go by the result.
bool CNavalScrew::ComputeThrustInFrame(const float4x3& world, float fWaterHeight, float3& vForce, float3& vPoint) const
{
    // Thrust follows GetSpeed, whereas the blade angle, the sound and the bubbles follow
    // GetEngineSetting.
    const float n = m_pMachineSection ? m_pMachineSection->GetSpeed() / 60.0f : 0.0f;
    vPoint = world.Translation();
    const float3 D = world.Row(2);
    // The water must stand more than 0.2 above the screw's origin. The negated form also turns
    // away a NaN height.
    if (!(fWaterHeight > vPoint.y + 0.2f))
        return false;
    // With m_square 2 and a speed of 120, n is 2 and the force is 1800 * 2 * 2 = 7200 times D; a
    // negative speed reverses it.
    float3 F = D * (kThrustFactor * m_square * n);
    const float fLengthSq = LengthSq(F);
    // Turning away a vanishing or NaN length here also protects the division by its square root
    // further down.
    if (!(fLengthSq > 0.000002f))
        return false;
    if (m_pRoolSection && m_pRoolSection->GetRotateForceDir() != 0) {
        const float fMax = m_pRoolSection->GetMaxAngle();
        // A gear without a range gives no deflection.
        const float ratio = std::fabs(fMax) > 1e-6f ? m_pRoolSection->GetAngle() / fMax : 0.0f;
        // Squaring the ratio makes the tilt equal for both sides of the gear. With angles 10 and 2
        // and a ratio of -0.5 it is 8 * 0.25 = 2 degrees; astern there is none.
        const float tilt = n < 0.0f ? 0.0f : (m_horizTurnAngle - m_horizAngle) * ratio * ratio;
        // The thrust yaws by 80 percent of the gear's angle, so 30 degrees give 24.
        const float yaw = std::fabs(fMax) > 1e-6f ? m_pRoolSection->GetAngle() * 0.8f : 0.0f;
        const float3 Fd = Transform(Transform(F, MatrixRotationX3x3(tilt * navalscrew::kDegToRad)),
                                    MatrixRotationY3x3(yaw * navalscrew::kDegToRad));
        // For a D of unit length, J is the cosine between the deflected thrust and the shaft,
        // without its sign. Undeflected, J is 1 and the force stays whole. At 60 degrees J is 0.5,
        // and with m_forceAtMaxAngle at 0.8 the force is scaled by 0.5 + 0.5 * 0.8 = 0.9.
        const float J = std::fabs(Dot(Fd * (1.0f / std::sqrt(fLengthSq)), D));
        F = Fd * (J + (1.0f - J) * m_forceAtMaxAngle);
    }
    vForce = F;
    return std::isfinite(F.x) && std::isfinite(F.y) && std::isfinite(F.z);
}

void CNavalScrew::OnPhysicsStep(CPhysActor* pActor, float fStep)
{
    if (!pActor || !(fStep > 0.0f))
        return;
    if (m_pMachineSection) {
        // A setting of 120 and a step of 0.02 give 2 * 0.02 * 360 = 14.4 degrees. Inverse rotation
        // flips this angle only and leaves the thrust's direction alone.
        const float fTurn = m_pMachineSection->GetEngineSetting() / 60.0f * fStep * 360.0f;
        m_angle += m_bInverseRotation ? -fTurn : fTurn;
        m_angle = navalscrew::FiniteOrZero(m_angle - std::trunc(m_angle / 360.0f) * 360.0f);
    }
    // The step's published copy of the sea, never the live one: with the
    // multicore scheduler the main thread changes the sea meanwhile.
    const float4x3 pose = pActor->GetGlobalPoseSDK();
    float3 vForce{};
    float3 vPoint{};
    // The sea is probed under the screw's own place: the turn of its frame
    // leaves the translation alone, so one product serves both.
    const float4x3 world = ThrustFrame(pose);
    const float3 vProbe = world.Translation();
    if (ComputeThrustInFrame(world, NavalWaterHeightInStep(vProbe.x, vProbe.z), vForce, vPoint))
        pActor->AddForceAtPos(vForce, vPoint);
}

float CNavalScrew::ComputeSoundPitch() const
{
    const CScrewSound& sound = *m_pScrewSound;
    if (!m_pMachineSection)
        return sound.m_fMinPitch;
    const float fDenominator = m_pMachineSection->GetMaxSpeed() * m_pMachineSection->GetDamageFactor();
    // A section without a speed range keeps the lowest pitch.
    if (!(std::fabs(fDenominator) > 1e-6f))
        return sound.m_fMinPitch;
    const float fPitch = sound.m_fMinPitch + (sound.m_fMaxPitch - sound.m_fMinPitch) *
                                                 m_pMachineSection->GetEngineSetting() / fDenominator;
    return std::isfinite(fPitch) ? fPitch : sound.m_fMinPitch;
}

bool CNavalScrew::Update(const float4x3& mParentWorld)
{
    m_bubbleEmy.Update();
    if (m_pMachineSection) {
        float v = m_pMachineSection->GetEngineSetting() / 60.0f;
        // The limit applies to what is seen only; m_angle and the thrust use the unlimited values.
        v = std::fmax(-kMaxVisualTurn, std::fmin(kMaxVisualTurn, navalscrew::FiniteOrZero(v)));
        // Whole turns dropped before the cast: a frame step of any size
        // turns the screw by less than one.
        const float fTurn = std::fmod(navalscrew::FiniteOrZero(CurrentFrame().fStep * v * 180.0f), 360.0f);
        // The angle is kept in whole degrees: a frame step of 0.02 at v = 2 gives 7.2, which adds
        // 7. The remainder keeps its sign, so the range is -359 to 359.
        m_nVisualAngle = (m_nVisualAngle + static_cast<int>(fTurn)) % 360;
    }
    if (m_pMesh) {
        const float fDegrees = static_cast<float>(m_bInverseRotation ? -m_nVisualAngle : m_nVisualAngle);
        // The whole local matrix is replaced, so the mesh sits at the screw's own origin and has
        // no turn but this one about z.
        m_pMesh->SetLocalMatrix(float4x3(MatrixRotationZ3x3(fDegrees * navalscrew::kDegToRad), float3{}));
    }
    // When the base reports false the sound is left alone, though the bubbles and the mesh have
    // already been brought up to date.
    if (!CNavalInteractiveComponent::Update(mParentWorld))
        return false;
    if (m_pMachineSection) {
        m_pScrewSound->SetPitch(ComputeSoundPitch());
        // The mode decides whether the sound should run, and IsPlaying keeps it from being started
        // again on each update.
        if (m_pMachineSection->GetMode() != 0 && !m_pScrewSound->IsPlaying())
            m_pScrewSound->Play(true);
        else if (m_pMachineSection->GetMode() == 0 && m_pScrewSound->IsPlaying())
            m_pScrewSound->Stop();
    }
    return true;
}
