/*
 * Runs one fire as a single intensity value: Init prepares the particle emitter, SetIntensity
 * lights it, Update grows the fire and damages the target, and Reduce or Stop put it out. The
 * threshold separates burning from out, and the emitter pointer is tested before use because the
 * emitter may be gone first.
 */
#include "world/BurningEffect.h"

#include "config/FrameValues.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/WorldServices.h"

BurningEffect::~BurningEffect() = default;

void BurningEffect::Init(CGameObject* pHost, const StringA& sLocator, const StringA& sEffectName)
{
    m_pHost = pHost;
    WorldParticles& particles = WorldParticles::Get();
    CAbstract3DObject* pParent = static_cast<CAbstract3DObject*>(pHost);
    CAbstract3DObject* pEmitter = nullptr;
    if (const ParticleEffectDesc* pEffect = particles.FindEffect(sEffectName))
        pEmitter = particles.CreateEmitter(pParent, pEffect, 0);
    m_sEffectName = sEffectName;
    m_pEmitter = pEmitter;
    // Without an emitter the fire still grows and does damage; it only shows nothing.
    if (!pEmitter)
        return;
    particles.SetEmitterWaterPlaneOffset(pEmitter, kWaterPlaneOffset);
    if (pHost)
        pHost->AttachChildToLocator(pEmitter, sLocator);
}

void BurningEffect::Update(float fStep)
{
    if (!m_pTarget)
        return;
    if (m_fIntensity > kThreshold) {
        if (m_fIntensity < m_fMaxIntensity)
            m_fIntensity += kGrowth * fStep;
        // At intensity 100 this takes a share of 0.01 per second.
        m_pTarget->TakeDamageFraction(m_fIntensity * kDamageFactor * fStep);
        return;
    }
    StopEmitter();
    m_fIntensity = 0.0f;
}

void BurningEffect::SetIntensity(float fValue)
{
    m_fIntensity = fValue;
    WorldParticles& particles = WorldParticles::Get();
    if (CAbstract3DObject* pEmitter = m_pEmitter.Get()) {
        // Starts only an idle emitter. A low value does not stop it here; the next Update with a
        // target does.
        if (fValue > kThreshold && !particles.IsEmitterActive(pEmitter))
            particles.StartEmitterEndless(pEmitter, CurrentFrame().fGameTime);
    }
    if (m_pTarget)
        m_pTarget->MarkFireChanged();
}

void BurningEffect::Reduce(float fAmount)
{
    if (m_fIntensity < kThreshold)
        return;
    m_fIntensity -= fAmount;
    if (m_fIntensity < kThreshold) {
        StopEmitter();
        m_fIntensity = 0.0f;
    }
}

void BurningEffect::Stop()
{
    StopEmitter();
    m_fIntensity = 0.0f;
}

void BurningEffect::StopEmitter()
{
    CAbstract3DObject* pEmitter = m_pEmitter.Get();
    WorldParticles& particles = WorldParticles::Get();
    if (pEmitter && particles.IsEmitterActive(pEmitter))
        particles.StopEmitter(pEmitter);
}
