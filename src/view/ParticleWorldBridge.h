#pragma once
#include "world/WorldServices.h"

// The object model's way to the particle system: effects and emitters come
// from the registered particle services, and started emitters are the
// particle emitters of this library.
class ParticleWorldBridge : public WorldParticles {
public:
    const ParticleEffectDesc* FindEffect(const StringA& sName) override;
    CAbstract3DObject* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                     uint32_t dwFlags) override;
    // Starts a particle emitter for its effect's periods (one period when the
    // effect names none), removing itself when they are over.
    void StartEmitter(CAbstract3DObject* pEmitter, float fStartTime) override;
    void StartEmitterEndless(CAbstract3DObject* pEmitter, float fStartTime) override;
    void StopEmitter(CAbstract3DObject* pEmitter) override;
    void SetEmitterDensity(CAbstract3DObject* pEmitter, float fDensity) override;
    bool IsEmitterActive(const CAbstract3DObject* pEmitter) const override;
    void SetEmitterWaterPlaneOffset(CAbstract3DObject* pEmitter, float fOffset) override;
    void GetEffectNames(std::vector<StringA>& names) override;
    void OnRootDestroyed(CRootObject& root) override;
};
