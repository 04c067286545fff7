/*
 * Lays smoke behind a vessel for as long as a finite stock lasts. Loading bounds the stock, builds
 * the mesh and hangs the emitter and the sound at the same locator. The smoking flag is only a
 * request: Smoke reads it on the next update, brings emitter and sound in line with it, and clears
 * it once the stock is gone. Release hands the smoke over to the scene root.
 */
#include "weapons/CNavalSmokeTender.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "soundscene/C3DSound.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "view/ParticleSound.h"
#include "weapons/CSmokeTrigger.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

const char CNavalSmokeTender::TYPEID[] = "CNavalSmokeTender::TYPEID";

namespace navalsmoketender {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalSmokeTender(&owner);
}

// A stock that is no number or below 0 is none.
float FiniteStock(float f) noexcept
{
    // The finite test is needed because std::max(NaN, 0.0f) returns NaN. So -5, NaN and infinity
    // all give 0.
    return std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
}

} // namespace navalsmoketender

void CNavalSmokeTender::RegisterKind()
{
    CNavalObject::RegisterItem("smoke_tender", &navalsmoketender::Create);
}

CNavalSmokeTender::CNavalSmokeTender(CNavalObject* pOwner)
    : CNavalInteractiveComponent(pOwner), m_pSound(std::make_unique<C3DSound>())
{
    m_pTypeId = TYPEID;
}

CNavalSmokeTender::~CNavalSmokeTender()
{
    // The unique_ptr owns the sound, not the parent it hangs under, so it leaves the tree before
    // the member is destroyed.
    if (m_pSound->GetParent())
        m_pSound->DetachFromParent();
}

CSmokeTrigger* CNavalSmokeTender::GetSmokeTrigger() const
{
    return dynamic_cast<CSmokeTrigger*>(m_smoke.Get());
}

CParticleEmitter* CNavalSmokeTender::GetEmitter() const
{
    return dynamic_cast<CParticleEmitter*>(m_emitter.Get());
}

void CNavalSmokeTender::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sAni, "ani");
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sParticleEmitter, "particle_emitter");
    RecordField(ar, m_sSprayerLocator, "sprayer_locator");
    RecordField(ar, m_fCapacity, "capacity");
    RecordField(ar, m_fFuelLevel, "fuel_level");
    RecordField(ar, static_cast<EdaxStruct&>(*m_pSound), "sound_smoke");
}

void CNavalSmokeTender::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // The capacity is settled first because it caps the level: 60 with a level of 90 gives 60, and
    // a capacity of 0 leaves no stock.
    m_fCapacity = navalsmoketender::FiniteStock(m_fCapacity);
    m_fFuelLevel = std::min(navalsmoketender::FiniteStock(m_fFuelLevel), m_fCapacity);
    m_bSmoking = false;
    if (m_sMesh.IsEmpty())
        return;
    // On a repeated load the sound may still hang under the earlier mesh, which is handed to
    // BuildFittingMesh next.
    if (m_pSound->GetParent())
        m_pSound->DetachFromParent();
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
    if (!m_pMesh)
        return;
    if (!m_sAni.IsEmpty()) {
        PlayAnimationDesc desc;
        desc.fStart = CurrentFrame().fGameTime;
        desc.nLoop = 1;
        desc.pszName = m_sAni.c_str();
        m_pMesh->PlayAnimation(desc);
    }
    ParticleServices& particles = ParticleServices::Get();
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    const ParticleEffectDesc* pEffect = particles.FindEffect(m_sParticleEmitter);
    CParticleEmitter* pEmitter = pEffect ? particles.CreateEmitter(pRoot, pEffect, 1) : nullptr;
    if (pEmitter) {
        // Made running: nothing smokes before the tender is switched on.
        pEmitter->Stop();
        auto* pTrigger = new CSmokeTrigger(pEmitter);
        m_pMesh->AttachChildToLocator(pTrigger, m_sSprayerLocator);
        m_smoke.Reset(pTrigger);
        m_emitter.Reset(pEmitter);
    }
    m_pSound->SetFlags(8);
    m_pMesh->AttachChildToLocator(m_pSound.get(), m_sSprayerLocator);
}

bool CNavalSmokeTender::Update(const float4x3& mParentWorld)
{
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    Smoke(CurrentFrame().fStep);
    return bResult;
}

void CNavalSmokeTender::Smoke(float dt)
{
    // A negative step would refill the stock and a NaN would spoil it, so both count as no time.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    if (m_bSmoking && m_fFuelLevel > 0.0f) {
        // With 0.3 left and steps of 0.2 the level goes 0.3, 0.1, 0. The update that reaches 0
        // still smokes; the next one signals and stops.
        m_fFuelLevel = std::max(m_fFuelLevel - dt, 0.0f);
        if (CParticleEmitter* pEmitter = GetEmitter(); pEmitter && !pEmitter->IsActive())
            pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
        if (!m_pSound->IsPlaying() && m_pMesh)
            m_pSound->Play(true);
        return;
    }
    // Handlers run while the flag is still set. It is cleared below, so idle updates do not signal
    // again.
    if (m_bSmoking)
        signalEmpty.emit();
    StopSmoke();
    m_bSmoking = false;
}

void CNavalSmokeTender::StopSmoke()
{
    if (CParticleEmitter* pEmitter = GetEmitter(); pEmitter && pEmitter->IsActive())
        pEmitter->Stop();
    if (m_pSound->IsPlaying())
        m_pSound->Stop(-1.0f);
}

void CNavalSmokeTender::Release()
{
    // The emitter is stopped first, so the smoke handed to the root gets no new supply.
    StopSmoke();
    if (CAbstract3DObject* pSmoke = m_smoke.Get()) {
        // Given to the scene root, it lives until its smoke has died out.
        if (CRootObject* pRoot = CRootObject::Current())
            pRoot->AttachChild(pSmoke);
    }
    m_smoke.Reset(nullptr);
    m_emitter.Reset(nullptr);
    CNavalInteractiveComponent::Release();
}
