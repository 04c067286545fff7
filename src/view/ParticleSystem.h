#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "view/CParticleManager.h"
#include "view/EffectScheme.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticlePools.h"
#include "view/ParticleServices.h"
#include "view/ParticleSpawner.h"
#include "view/ParticleWater.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class ICamera;
class XmlDocument;
class IEnvironment;

// The process-wide owner of particle effects: the library of descriptions,
// the schemes that redirect a name to a weighted choice, one manager per
// particle kind and the live effect instances it updates every frame.
class ParticleSystem : public ParticleServices {
public:
    using CameraList = LIST<ICamera*>;

    static constexpr const char* kFolder = "/PARTICLES/";
    static constexpr const char* kSchemeFolder = "/PARTICLES/SCHEMES/";
    static constexpr const char* kMaterialNames[ParticleDesc::KIND_COUNT] = {
        "PARTICLES/Mesh", "PARTICLES/Billboard", "PARTICLES/Billaser", "PARTICLES/Floating"};
    // The scheme walk's remainder up to which the last entry is taken.
    static constexpr float kSchemeRoundOff = 1e-6f;
    // Flags asked of an emitter: a private copy of the description.
    static constexpr uint32_t kPrivateCopy = 1;

    ParticleSystem();
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Every "*.xml" of the particle folder under its lower-case name, the
    // library sorted by name, then the kinds' materials.
    void Load();
    // Loads or reloads one description; false when its file does not exist.
    bool LoadEffect(const StringA& sName);
    bool SaveEffect(const StringA& sName);
    void SaveAll();
    // Replaces the schemes with those of "/PARTICLES/SCHEMES/<name>.xml".
    void LoadSchemes(const StringA& sName);
    // The "redirect" elements under the cursor's element, appended.
    void ReadSchemes(XmlDocument& doc);
    // Reads the effect of that name (case ignored) anew from a document, or
    // appends it.
    ParticleEffectDesc& AddEffect(const StringA& sName, XmlDocument& doc);

    // ParticleServices.
    const ParticleEffectDesc* FindEffect(const StringA& sName) override;
    CParticleEmitter* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                    uint32_t dwFlags) override;
    CParticleEmitter* CreateEmitterOfCopy(CAbstract3DObject* pParent, const ParticleEffectDesc& effect,
                                          const std::function<void(ParticleEffectDesc&)>& change) override;
    void GetEffectNames(std::vector<StringA>& names) override;
    void OnRootDestroyed(CRootObject& root) override;
    float GetStartTime() const override { return m_fStartTime; }
    // The queued spawn becomes a particle in the open batch of its layer's stream.
    void Spawn(CParticleEmitter& emitter, const ParticleSpawn& spawn) override;

    // The entry a draw r in 0..1 gives (each weight taken off in turn until r
    // is used up); null when the weights never use it up.
    static const EffectScheme::Entry* PickSchemeEntry(const EffectScheme& scheme, float r);

    CParticleEmitter* CreateEmitterByName(const StringA& sName, CAbstract3DObject* pParent, uint32_t dwFlags);
    // The kind's manager, made on first use.
    CParticleManager* GetManager(int32_t nKind);
    // Every effect name joined with ";".
    StringA GetEffectNamesJoined() const;

    // The frame's steps: the pre-step may run on a worker thread.
    void PreStep();
    void Update();
    void PrepareCameras(const CameraList& cameras);
    void PostStep(const CameraList& cameras);

    // Emission allowed at once and every batch started again.
    void RestartAll();
    void ReleaseEffectInstances(const ParticleEffectDesc* pEffect);
    // Every instance and manager.
    void ReleaseAll();
    // And the library and the schemes.
    void Clear();

    void SetStartTime(float fTime) override { m_fStartTime = fTime; }
    void ReleaseAllEmitters() override { RestartAll(); }
    // The graphics settings' particle-lighting option.
    void SetLightingOption(bool bOn) noexcept { m_bLightingOption = bOn; }
    // Distortion layers farther from the camera are not drawn.
    void SetDistortionDistance(float fDistance) noexcept { m_fDistortionDistance = fDistance; }
    float GetDistortionDistance() const noexcept { return m_fDistortionDistance; }
    // What the next pre-step moves and draws with, taken at the post-step.
    const ParticleStepValues& GetStepValues() const noexcept { return m_stepValues; }
    ParticlePools& GetPools() noexcept { return m_pools; }
    // The spawns' random numbers (tests give their own; null: rand()).
    void SetRandom(ParticleRandom* pRandom) noexcept { m_pRandom = pRandom ? pRandom : &m_defaultRandom; }

    const std::list<ParticleEffectDesc>& GetEffects() const noexcept { return m_effects; }
    // The editors change the library in place; they release an effect's
    // instances before they move or drop its layers.
    std::list<ParticleEffectDesc>& GetEffects() noexcept { return m_effects; }
    const LIST<EffectScheme>& GetSchemes() const noexcept { return m_schemes; }
    const ARRAY<ParticleEffectInstance*>& GetInstances() const noexcept { return m_instances; }
    uint32_t GetDyingCount() const noexcept { return static_cast<uint32_t>(m_dying.size()); }
    bool IsUniformMesh(int32_t nKind) const noexcept { return m_bUniformMesh[nKind]; }
    const RefPtr<API3DMaterial>& GetKindMaterial(int32_t nKind) const noexcept { return m_materials[nKind]; }

    float4 m_vcAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bEnabled = true;
    bool m_bPrivateCopies = false;

protected:
    // The manager of a kind; tests give their own.
    virtual std::unique_ptr<CParticleManager> MakeManager(int32_t nKind);

private:
    ParticleEffectDesc* FindLoaded(const StringA& sName);
    // The instance of an effect (owned by it when it is a private copy) and its emitter.
    CParticleEmitter* MakeEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect, bool bPrivateCopy);
    // The entry a scheme's weighted draw gives, or the name itself.
    StringA ResolveScheme(const StringA& sName) const;
    void LoadMaterials();
    // False when the instance has ended (no live batch, emitter gone).
    bool UpdateInstance(ParticleEffectInstance& instance, const ParticleFrame& frame, bool bLighting);
    void UpdateStreamBatches(ParticleStream& stream, const ParticleFrame& frame);
    // Against the post-step's cameras (m_cameraPasses).
    void CullStream(ParticleStream& stream);
    void SplitStreams(ParticleEffectInstance& instance);
    void ReleaseInstance(ParticleEffectInstance* pInstance);
    // The batch new particles of the stream go to, opened when full or missing.
    ParticleBatch& OpenBatch(ParticleStream& stream);
    // Takes the frame's values for the next pre-step (main thread).
    void TakeStepValues(float fTime);
    void ForgetStream(const ParticleStream& stream);

    LIST<EffectScheme> m_schemes;
    std::list<ParticleEffectDesc> m_effects;
    ARRAY<ParticleEffectInstance*> m_instances;
    std::vector<ParticleEffectInstance*> m_dying;
    std::unique_ptr<CParticleManager> m_managers[ParticleDesc::KIND_COUNT];
    RefPtr<API3DMaterial> m_materials[ParticleDesc::KIND_COUNT];
    bool m_bUniformMesh[ParticleDesc::KIND_COUNT] = {};
    float m_fStartTime = 0.0f;
    bool m_bLightingOption = false;
    float m_fDistortionDistance = 0.0f;
    // The post-step's cameras with their passes, and the world origin.
    struct CameraPass {
        ICamera* pCamera = nullptr;
        uint32_t dwPasses = 0;
    };
    std::vector<CameraPass> m_cameraPasses;
    float3 m_vcCullOrigin;
    ParticlePools m_pools;
    ParticleWater m_water;
    ParticleStepValues m_stepValues;
    ParticleRandom m_defaultRandom;
    ParticleRandom* m_pRandom = &m_defaultRandom;
};
