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
    const int32_t nPeriods = pEffect && pEffect->periods != 0 ? pEffect->periods : 1;
    pParticleEmitter->Start(fStartTime, nPeriods, true);
}

void ParticleWorldBridge::GetEffectNames(std::vector<StringA>& names) {
    ParticleServices::Get().GetEffectNames(names);
}

void ParticleWorldBridge::OnRootDestroyed(CRootObject& root) {
    ParticleServices::Get().OnRootDestroyed(root);
}
