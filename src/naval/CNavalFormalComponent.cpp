/*
 * Runs the fire of a hull compartment from ignition to burn-out. StartBurn and Extinguish set the
 * intensity between frames; Update then lets it grow, passes its damage on and makes the flames
 * follow. All of this waits until BindFire has found the hull part. Changes are marked for the
 * network on the authoritative side only.
 */
#include "naval/CNavalFormalComponent.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/State.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CGameObject.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

CNavalFormalComponent::CNavalFormalComponent(CNavalObject* pOwner) : CNavalComponent(pOwner) {}

void CNavalFormalComponent::AttachToOwner()
{
    // The compartment hangs on the vessel itself, not on a hull part. The cached bounds are not
    // filled here, and IsLargeEnough lets empty bounds pass.
    if (m_pOwner)
        m_pOwner->AttachChild(this);
}

bool CNavalFormalComponent::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    pState->TransferBool("m_bFireAble", &m_bFireAble);
    if (pState->GetDirection() == SaveLoadSystem::State::Load) {
        // Loading goes through a local so that the value is checked before it reaches the member:
        // 250 becomes 100, and a non-finite power counts as 0.
        float fPower = 0.0f;
        pState->TransferFloat("fFirePower", &fPower);
        if (!std::isfinite(fPower))
            fPower = 0.0f;
        if (fPower != 0.0f) {
            m_fFireIntensity = std::clamp(fPower, 0.0f, kMaxFireIntensity);
            MarkFireChanged();
        }
    } else {
        pState->TransferFloat("fFirePower", &m_fFireIntensity);
    }
    return true;
}

bool CNavalFormalComponent::Update(const float4x3& mParentWorld)
{
    if (!CAbstract3DObject::Update(mParentWorld))
        return false;
    UpdateMotion();
    signalUpdate.Emit();
    m_bUpdated = true;
    const FrameValues& frame = CurrentFrame();
    const bool bPaused = frame.pRoot && frame.pRoot->Clock().bPaused;
    if (bPaused || !m_bFireAble)
        return true;
    // Binding uses up this frame; growth and damage begin with the next Update.
    if (!m_bFireBound) {
        BindFire();
        return true;
    }
    UpdateFire(frame.fStep);
    UpdateFireDisplay();
    return true;
}

void CNavalFormalComponent::UpdateFireDisplay()
{
    const bool bBurning = IsBurning();
    // The emitter is made on the first burning frame and kept afterwards, so a later fire starts
    // the same one again.
    if (bBurning && !m_pFireEmitter && m_pOwner) {
        auto* pPart = dynamic_cast<CGameObject*>(m_pOwner->GetHullPartObject(m_dwHullPart));
        ParticleServices& particles = ParticleServices::Get();
        const ParticleEffectDesc* pEffect = pPart ? particles.FindEffect(m_sBurningParticleName) : nullptr;
        m_pFireEmitter = pEffect ? particles.CreateEmitter(pPart->GetRoot(), pEffect, 0) : nullptr;
        if (m_pFireEmitter)
            pPart->AttachChildToLocator(m_pFireEmitter, m_sLocator);
    }
    if (!m_pFireEmitter)
        return;
    if (bBurning) {
        if (!m_pFireEmitter->IsActive())
            m_pFireEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
        m_pFireEmitter->m_fNumberMultiplier = m_fFireIntensity / kMaxFireIntensity;
    } else if (m_pFireEmitter->IsActive()) {
        m_pFireEmitter->Stop();
    }
}

void CNavalFormalComponent::BindFire()
{
    if (!m_pOwner || m_sLocator.IsEmpty())
        return;
    m_bFireBound = m_pOwner->GetHullPartObject(m_dwHullPart) != nullptr;
}

void CNavalFormalComponent::UpdateFire(float fStep)
{
    if (m_fFireIntensity > kFireLit) {
        // From 80 the fire needs 40 units of step time to reach the cap of 100.
        m_fFireIntensity = std::min(m_fFireIntensity + kFireGrowth * fStep, kMaxFireIntensity);
        // At full intensity this is a fraction of 0.01 per unit of step time, charged to both the
        // vessel and the compartment.
        TakeDamageFraction(m_fFireIntensity * kFireDamage * fStep);
    } else {
        m_fFireIntensity = 0.0f;
    }
    if (std::fabs(m_fFireIntensity) < 0.000001f) {
        // The flag lets OnFireOut run once when the fire is out, not on every frame; a new fire
        // arms it again.
        if (!m_bBurnOutReported) {
            OnFireOut();
            m_bBurnOutReported = true;
        }
    } else {
        m_bBurnOutReported = false;
    }
}

bool CNavalFormalComponent::RollCollisionFire(IWeaponHit* pOther, float fIgnitionFactor) const
{
    const float fPiercing = pOther ? pOther->GetMass() : 0.0f;
    // Written as a negation so that a NaN mass is refused too.
    if (!(fPiercing >= m_armor.GetBulletMinK()))
        return false;
    // A factor of 0.002 and a mass of 100 give 0.2, which beats draws below a fifth of the range.
    return fIgnitionFactor * fPiercing > static_cast<float>(os::Random::Next()) / 32767.0f;
}

void CNavalFormalComponent::StartBurn(float fIntensity)
{
    if (!std::isfinite(fIntensity))
        return;
    m_fFireIntensity = std::clamp(fIntensity, 0.0f, kMaxFireIntensity);
    MarkFireChanged();
}

void CNavalFormalComponent::Extinguish(float fRate)
{
    // A rate of 0.1 takes off 10 per unit of step time. Since the fire regrows by 0.5, a rate must
    // exceed 0.005 to gain on it.
    const float fAmount = CurrentFrame().fStep * fRate * 100.0f;
    if (!std::isfinite(fAmount))
        return;
    if (m_fFireIntensity >= kFireLit) {
        m_fFireIntensity -= fAmount;
        if (m_fFireIntensity < kFireLit)
            m_fFireIntensity = 0.0f;
    }
    if (std::fabs(fAmount) >= 0.000001f)
        MarkFireChanged();
}

void CNavalFormalComponent::MarkFireChanged()
{
    if (m_pOwner && NavalServices::Get().IsAuthoritative())
        m_pOwner->MarkNetworkDirty(CNavalObject::kDirtyFire);
}

void CNavalFormalComponent::OnFireOut()
{
    if (m_pOwner && NavalServices::Get().IsAuthoritative()) {
        m_pOwner->MarkNetworkDirty(CNavalObject::kDirtyFireOut);
        m_pOwner->QueueChangedComponent(m_pOwner->GetComponentIndex(this));
    }
}
