/*
 * Runs an engine and its propeller. Loading builds the propeller meshes, and attaching shows the
 * still one and hangs the exhaust and fire emitters on the part. Each update then works in a fixed
 * order: the speed is set first, the water strike is tested with that speed, the mesh is posed,
 * and the emitters follow the result. Force steps use the same speed for thrust, while damage and
 * water strikes switch the engine off and leave it burning or bent.
 */
#include "aircraft/CPropulsor.h"

#include "aircraft/AircraftEffects.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CFoamEmy.h"
#include "aircraft/SPlaneControls.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "physics/PhysActor.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Revolutions per second to radians per second.
constexpr float kRevToRad = 360.0f * 0.0174533f;

// A missing scene root counts as not paused.
bool IsPaused()
{
    const ISceneRoot* pRoot = CurrentFrame().pRoot;
    return pRoot && pRoot->Clock().bPaused;
}

} // namespace

void CPropulsor::SExhaust::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    MemberField(ar, m_sEmitter, "m_sEmitter");
    MemberField(ar, m_sLocator, "m_sLocator");
    MemberField(ar, m_fDensity, "m_fDensity");
}

CParticleEmitter* CPropulsor::SExhaust::GetEmitter() const
{
    return dynamic_cast<CParticleEmitter*>(m_emitter.Get());
}

void CPropulsor::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_fTractionCoefficient, "m_fTractionCoefficient");
    MemberField(ar, m_fMinAngularSpeed, "m_fMinAngularSpeed");
    MemberField(ar, m_fMaxAngularSpeed, "m_fMaxAngularSpeed");
    MemberField(ar, m_fCruiseAngularSpeed, "m_fCruiseAngularSpeed");
    MemberField(ar, m_fAngularAcceleration, "m_fAngularAcceleration");
    MemberField(ar, m_sAnimation, "m_sAnimation");
    MemberField(ar, m_sStatMesh, "m_sStatMesh");
    MemberField(ar, m_sRunMesh, "m_sRunMesh");
    MemberField(ar, m_sBentMesh, "m_sBentMesh");
    MemberField(ar, m_vecExhaust, "m_vecExhaust");
    MemberField(ar, m_vecBurning, "m_vecBurning");
    MemberField(ar, m_fIgnitionProbability, "m_fIgnitionProbability");
    MemberField(ar, m_fRad, "m_fRad");
}

void CPropulsor::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    BuildMeshes();
}

void CPropulsor::BuildMeshes()
{
    const StringA* apFiles[3] = {&m_sStatMesh, &m_sRunMesh, &m_sBentMesh};
    for (int i = 0; i < 3; ++i) {
        // The old mesh is released before its pointer is cleared, so loading again does not leave
        // the earlier propeller behind.
        if (CAbstract3DObject* pOld = m_meshes[i].Get())
            pOld->Release();
        m_meshes[i].Reset(nullptr);
        if (apFiles[i]->IsEmpty())
            continue;
        CAbstract3DObject* pMesh = CGameObject::CreateForMeshFile(*apFiles[i]);
        if (!pMesh)
            Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "Propulsor '%s': mesh '%s' could not be read",
                                   GetName().c_str(), apFiles[i]->c_str());
        // A mesh that could not be read is stored as null; the propeller then runs without that
        // shape, and users of GetMeshOf must test for it.
        m_meshes[i].Reset(pMesh);
    }
}

CGameObject* CPropulsor::GetMeshOf(SHOWN eKind) const
{
    return dynamic_cast<CGameObject*>(m_meshes[eKind].Get());
}

CGameObject* CPropulsor::GetShownMesh() const
{
    return GetMeshOf(m_eShown);
}

void CPropulsor::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    for (int i = 0; i < 3; ++i) {
        const CGameObject* pMesh = GetMeshOf(SHOWN(i));
        // Looked up for each mesh on its own, because the same animation name may have a different
        // index in each file; -1 means none.
        m_anAnimation[i] = pMesh && pMesh->GetMesh() ? pMesh->GetMesh()->FindAnimation(m_sAnimation) : -1;
    }
    Show(SHOWN_STILL);
    for (uint32_t i = m_vecExhaust.GetSize(); i-- > 0;)
        HangEmitter(m_vecExhaust[i], true);
    for (uint32_t i = m_vecBurning.GetSize(); i-- > 0;)
        HangEmitter(m_vecBurning[i], false);
}

void CPropulsor::HangEmitter(SExhaust& record, bool bStart)
{
    CGameObject* pPartMesh = m_pPart->GetMesh();
    record.m_nNode = pPartMesh && !record.m_sLocator.IsEmpty() ? pPartMesh->FindNode(record.m_sLocator) : -1;
    record.m_mxNode = pPartMesh ? CAirPlane::CPart::MeshNodeFrame(*pPartMesh, record.m_nNode) : float4x3::Identity();
    // An emitter that already exists is kept, so attaching again moves it and does not make a
    // second one.
    if (!record.GetEmitter())
        record.m_emitter.Reset(aircrafteffects::MakeEmitter(record.m_sEmitter));
    CParticleEmitter* pEmitter = record.GetEmitter();
    if (!pEmitter)
        return;
    aircrafteffects::HangOnPart(*m_pPart, *pEmitter, record.m_sLocator);
    if (bStart)
        pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
}

void CPropulsor::Show(SHOWN eKind)
{
    // The old mesh must be detached before m_eShown changes, since GetShownMesh depends on it;
    // otherwise two propellers would stay visible.
    if (CGameObject* pShown = GetShownMesh(); pShown && pShown->GetParent())
        pShown->GetParent()->DetachChild(pShown);
    m_eShown = eKind;
    CGameObject* pMesh = GetShownMesh();
    if (!pMesh || !m_pPart)
        return;
    if (CGameObject* pPartMesh = m_pPart->GetMesh()) {
        // The propeller goes to its locator if the part's mesh has one, else to the mesh itself,
        // and to the part when there is no mesh at all.
        if (m_nLocatorNode >= 0)
            pPartMesh->AttachChildToLocatorId(pMesh, m_nLocatorNode);
        else
            pPartMesh->AttachChild(pMesh);
    } else {
        m_pPart->AttachChild(pMesh);
    }
}

void CPropulsor::Destroy()
{
    // The meshes are released while the pointers still exist; nothing may touch this object after
    // the delete.
    for (ObjectPtr& mesh : m_meshes) {
        if (CAbstract3DObject* p = mesh.Get())
            p->Release();
        mesh.Reset(nullptr);
    }
    delete this;
}

float CPropulsor::Thrust() const noexcept
{
    const float w = m_fSpeed * kRevToRad;
    // Thrust grows with the square of the speed: 10 revolutions per second is about 62.8 radians
    // per second, so a coefficient of 0.5 gives about 1974.
    return w * w * m_fTractionCoefficient;
}

void CPropulsor::ApplyForces(const float4x3& mxActorPose)
{
    (void)mxActorPose;
    CPhysActor* pActor = m_pPart ? m_pPart->GetActor() : nullptr;
    if (pActor && !pActor->IsKinematic())
        pActor->AddLocalForce({0.0f, 0.0f, Thrust()});
}

void CPropulsor::OnMassChanged(float fMass, const float3& vcCenter)
{
    (void)fMass;
    // Only the height changes; x and z stay with the locator. StrikeWater measures the hub from
    // this same matrix.
    float3 vcAt = m_mxLocator.Translation();
    vcAt.y = vcCenter.y;
    m_mxLocator.SetTranslation(vcAt);
}

void CPropulsor::OnPartDamaged(float fAmount)
{
    (void)fAmount;
    // Damage matters here only once the part's hit points are used up; the small margin absorbs
    // rounding.
    if (!m_pPart || m_pPart->GetHP() > 0.0001f)
        return;
    SetActive(false);
    if (m_bBurning)
        return;
    const float r = float(os::Random::Next()) / float(os::Random::kMax);
    // The second test makes a probability of 1 certain even if r comes out as exactly 1. A
    // probability of 0 never passes.
    if (!(m_fIgnitionProbability > r || m_fIgnitionProbability >= 1.0f))
        return;
    // Never cleared again here, so the fires are started once and one that the water put out stays
    // out.
    m_bBurning = true;
    for (SBurning& fire : m_vecBurning)
        if (CParticleEmitter* pEmitter = fire.GetEmitter())
            pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
}

float CPropulsor::NodeHeight(const float4x3& mxNode) const
{
    return TransformPoint(mxNode.Translation(), m_pPart->GetLocalMatrix()).y;
}

void CPropulsor::Spin(float fStep)
{
    CAirPlane::CPart::SPartState& state = m_pPart->OwnState();
    state.m_bEngineRunning = IsActive() ? 1 : 0;
    // With controls the speed is set afresh on each update; without them the propeller runs down
    // from its last speed.
    if (const SPlaneControls* pControls = m_pPart->GetControls())
        m_fSpeed = pControls->m_fThrust * m_fTractionCoefficient;
    else
        m_fSpeed -= m_fAngularAcceleration * fStep;
    state.m_bEngineIdle = 0;
    state.m_bEngineAtMax = 0;
    if (m_fSpeed > m_fMaxAngularSpeed) {
        m_fSpeed = m_fMaxAngularSpeed;
        state.m_bEngineAtMax = 1;
    }
    // Idle includes a margin above the smallest speed: with a minimum of 10, acceleration 4 and
    // step 0.1, speeds up to 11 count as idle.
    if (m_fSpeed <= m_fMinAngularSpeed + m_fAngularAcceleration * fStep * 2.5f)
        state.m_bEngineIdle = 1;
    if (m_fSpeed < m_fMinAngularSpeed)
        state.m_bEngineRunning = 0;
    // This loss applies with or without controls. Without them, acceleration 4 and step 0.1 take
    // 0.4 above and 0.2 here; the floor keeps the speed from turning negative.
    m_fSpeed = std::max(m_fSpeed - m_fAngularAcceleration * fStep * 0.5f, 0.0f);
    // A bent propeller keeps its mesh whatever the speed. At exactly kRunningSpeed neither case
    // applies, so the present mesh stays.
    if (!m_bBent) {
        if (m_eShown == SHOWN_STILL && m_fSpeed > kRunningSpeed)
            Show(SHOWN_RUNNING);
        else if (m_eShown == SHOWN_RUNNING && m_fSpeed < kRunningSpeed)
            Show(SHOWN_STILL);
    }
    // The blurred running propeller turns slowly on its own.
    m_fPhase += m_eShown == SHOWN_STILL ? m_fSpeed * fStep : fStep * m_fMinAngularSpeed / 30.0f;
}

void CPropulsor::StrikeWater()
{
    // Turning and travel speed are added: radius 1.5 at speed 20 gives 30, and a part moving at 25
    // brings it to 55, above the limit of 50.
    if (m_bBent || !(m_fRad * std::fabs(m_fSpeed) + Length(m_pPart->GetPartVelocity()) > kStrikeSpeed))
        return;
    // The hub's height over the waves beneath it.
    const float3 vcHub = TransformPoint(m_mxLocator.Translation(), m_pPart->GetLocalMatrix());
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    const float h = vcHub.y - (pWater ? pWater->GetWaterHeight(vcHub.x, vcHub.z) : 0.0f);
    // The blades reach the water when the hub is lower than their radius: a radius of 1.5 strikes
    // at a height of 1.2 but not at 2. Without a water object the surface is taken at height 0.
    if (!(m_fRad > h))
        return;
    Show(SHOWN_BENT);
    SetActive(false);
    // Stops StrikeWater from splashing again and Spin from swapping the bent mesh away.
    m_bBent = true;
    // The blades throw up the part's own splash where they hit.
    for (CAirPlaneComponent* pComponent : m_pPart->GetOwnComponents())
        if (auto* pFoam = dynamic_cast<CFoamEmy*>(pComponent); pFoam && !pFoam->m_sWaterBoomEffect.IsEmpty()) {
            pFoam->PlayWaterBoom(vcHub);
            return;
        }
}

void CPropulsor::Pose()
{
    // The phase is counted in turns and only its fraction matters: 3.25 becomes 0.25. Wrapping
    // also keeps it from growing until float precision is lost.
    m_fPhase -= std::floor(m_fPhase);
    CGameObject* pMesh = GetShownMesh();
    if (!pMesh)
        return;
    pMesh->SetAnimationPosition(m_fPhase, nullptr, m_anAnimation[m_eShown]);
    if (!IsActive() && m_bBreakable)
        pMesh->SetAnimationPosition(m_fPhase, nullptr, m_anAnimation[SHOWN_BENT]);
}

bool CPropulsor::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    // The helpers below use the part without testing it, and a paused game must not wear the speed
    // down or turn the propeller.
    if (!m_pPart || IsPaused())
        return true;
    const float fStep = CurrentFrame().fStep;
    Spin(fStep);
    StrikeWater();
    Pose();
    UpdateEmitters();
    return true;
}

void CPropulsor::UpdateEmitters()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    const SPlaneControls* pControls = m_pPart->GetControls();
    for (uint32_t i = m_vecExhaust.GetSize(); i-- > 0;) {
        const SExhaust& exhaust = m_vecExhaust[i];
        CParticleEmitter* pEmitter = exhaust.GetEmitter();
        if (!pEmitter)
            continue;
        const float3 vcAt = pEmitter->GetWorldMatrixRelative().Row(3);
        // A result of 0 from the camera test is taken as visible. Distances are compared squared,
        // and without a camera no exhaust counts as seen.
        const bool bSeen = pCamera && pCamera->IsSphereVisibleRelative(vcAt, 1.0f) == 0 &&
                           LengthSq(vcAt - pCamera->GetEyePosition()) <= kExhaustReach * kExhaustReach;
        if (!bSeen && pEmitter->IsActive())
            pEmitter->Stop();
        else if (bSeen && !pEmitter->IsActive() && !m_bBurning)
            pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
        // An engine that is off keeps its emitter but gives it no particles. While starting with a
        // still propeller the smoke is fixed at twice the density; otherwise it follows the speed,
        // so speed 30 and density 2 give 2.
        if (!IsActive())
            pEmitter->m_fNumberMultiplier = 0.0f;
        else if (pControls && pControls->m_bEngineStart && m_eShown == SHOWN_STILL)
            pEmitter->m_fNumberMultiplier = 2.0f * exhaust.m_fDensity;
        else
            pEmitter->m_fNumberMultiplier = m_fSpeed * exhaust.m_fDensity / 30.0f;
    }
    if (!m_bBurning)
        return;
    // Fires go out one by one as they go under water.
    for (const SBurning& fire : m_vecBurning)
        if (CParticleEmitter* pEmitter = fire.GetEmitter(); pEmitter && NodeHeight(fire.m_mxNode) < 0.0f)
            pEmitter->Stop();
}
