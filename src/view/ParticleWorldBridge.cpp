/*
 * Forwards effect lookup, emitter creation and root clean-up to the particle services, and drives
 * existing emitters directly. The emitter calls take a general 3D object and cast it at run time,
 * so a null pointer or an object of another kind is ignored, and IsEmitterActive answers false for
 * it.
 */
#include "view/ParticleWorldBridge.h"

#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleServices.h"

const ParticleEffectDesc* ParticleWorldBridge::FindEffect(const StringA& sName) {
    return ParticleServices::Get().FindEffect(sName);
}

CAbstract3DObject* ParticleWorldBridge::CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                                      uint32_t dwFlags) {
    return ParticleServices::Get().CreateEmitter(pParent, pEffect, dwFlags);
}

void ParticleWorldBridge::StartEmitter(CAbstract3DObject* pEmitter, float fStartTime) {
    auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter);
    if (!pParticleEmitter)
        return;
    const ParticleEffectDesc* pEffect = pParticleEmitter->GetEffect();
    // A null effect and a period count of 0 both become 1, while another count goes through
    // unchanged: periods 3 starts a run of three.
    const int32_t nPeriods = pEffect && pEffect->periods != 0 ? pEffect->periods : 1;
    pParticleEmitter->Start(fStartTime, nPeriods, true);
}

void ParticleWorldBridge::StartEmitterEndless(CAbstract3DObject* pEmitter, float fStartTime) {
    // An endless run has no last period at which to remove the emitter, hence false where
    // StartEmitter passes true; such an emitter runs until StopEmitter.
    if (auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter))
        pParticleEmitter->Start(fStartTime, CParticleEmitter::kEndless, false);
}

void ParticleWorldBridge::StopEmitter(CAbstract3DObject* pEmitter) {
    if (auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter))
        pParticleEmitter->Stop();
}

void ParticleWorldBridge::SetEmitterDensity(CAbstract3DObject* pEmitter, float fDensity) {
    if (auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter))
        pParticleEmitter->m_fNumberMultiplier = fDensity;
}

bool ParticleWorldBridge::IsEmitterActive(const CAbstract3DObject* pEmitter) const {
    const auto* pParticleEmitter = dynamic_cast<const CParticleEmitter*>(pEmitter);
    return pParticleEmitter && pParticleEmitter->IsActive();
}

void ParticleWorldBridge::SetEmitterWaterPlaneOffset(CAbstract3DObject* pEmitter, float fOffset) {
    if (auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter))
        pParticleEmitter->m_fWaterPlaneOffset = fOffset;
}

void ParticleWorldBridge::GetEffectNames(std::vector<StringA>& names) {
    ParticleServices::Get().GetEffectNames(names);
}

void ParticleWorldBridge::OnRootDestroyed(CRootObject& root) {
    ParticleServices::Get().OnRootDestroyed(root);
}
