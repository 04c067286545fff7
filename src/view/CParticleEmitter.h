#pragma once
#include "scene/DecomposedTransform.h"
#include "world/CAbstract3DObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <functional>
#include <memory>

class IParticleSound;
struct ParticleDesc;
struct ParticleEffectDesc;
struct ParticleEffectInstance;

// One queued particle: a layer, a spawn time and a place. A place whose x is
// kAtEmitter means the emitter's own place at the spawn time; any other is a
// world point (bursts).
struct ParticleSpawn {
    static constexpr float kAtEmitter = 12345.0f;

    int32_t layer = 0;
    float time = 0.0f;
    float3 position;

    bool IsAtEmitter() const noexcept { return position.x == kAtEmitter; }
};
static_assert(sizeof(ParticleSpawn) == 20);

// Emits one particle effect from its place in the scene: works out every
// frame how many particles of each layer are due, throttles them by quality,
// distance and population, queues them and hands the queue to the particle
// system. Never drawn itself.
class CParticleEmitter : public CAbstract3DObject {
public:
    static const char TYPEID[];
    static constexpr int32_t kMaxPendingSpawns = 256;
    // A count that never ends (read as unsigned).
    static constexpr int32_t kEndless = -1;

    // Quality bands of the particle settings.
    struct QualityFactors {
        float number = 1.0f;
        float population = 1.0f;
        float lifetime = 1.0f;
    };

    explicit CParticleEmitter(ParticleEffectInstance* pBinding);
    ~CParticleEmitter() override;

    // The particle quality every emitter works with (the image quality of
    // the start-up settings: 0 low, 1 medium, 2 and more high).
    static void SetQuality(int32_t nQuality) noexcept;
    static int32_t GetQuality() noexcept;
    static QualityFactors GetQualityFactors(int32_t nQuality) noexcept;

    // A time below 0 means the current game time.
    void Start(float fTime, int32_t nCount, bool bOneShot);
    void Stop();
    // One spawn of every layer at a world point, as far as the queue has room.
    void EmitBurst(float fTime, const float3& vcPosition);
    // One spawn of a layer by its index; nothing for an index it lacks.
    void EmitTypeBurst(int32_t nLayer, float fTime, const float3& vcPosition);
    // The number of periods still to emit (a burst source raises it).
    void SetCount(int32_t nCount) noexcept { m_nCount = nCount; }
    // A period of its own instead of its effect's; 0 or less takes the effect's.
    void SetPeriodOverride(float fPeriod) noexcept { m_fPeriodOverride = fPeriod; }
    float GetPeriodOverride() const noexcept { return m_fPeriodOverride; }
    // One spawn of the first layer of that name (case ignored).
    void EmitLayerByName(const StringA& sName, float fTime, const float3& vcPosition);
    // pending := min(pending + n, 256); the number actually added.
    int32_t ReservePendingSpawns(int32_t n);

    // False once a one-shot emitter's periods are over.
    bool Update(const float4x3& mParentWorld) override;
    CAbstract3DObject* DetachChild(CAbstract3DObject* pChild) override;
    // An emitter takes no light itself; its children are passed on, so a
    // looped sound riding on it sends its parameters (starts its voice).
    void ApplyLights(const LightList& lights) override { CAbstract3DObject::ApplyLights(lights); }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;

    ParticleEffectInstance* GetBinding() const noexcept { return m_pBinding; }
    // The particle system let the instance go: the emitter emits nothing more.
    void DropBinding() noexcept;
    const ParticleEffectDesc* GetEffect() const noexcept;
    bool IsActive() const noexcept { return m_bActive; }
    bool IsSuspended() const noexcept { return m_bSuspended; }
    bool IsOneShot() const noexcept { return m_bOneShot; }
    int32_t GetCount() const noexcept { return m_nCount; }
    float GetStartTime() const noexcept { return m_fStartTime; }
    int32_t GetPendingCount() const noexcept { return m_nPending; }
    const ParticleSpawn& GetPendingSpawn(int32_t i) const noexcept { return m_spawns[i]; }
    const DecomposedTransform& GetCurrentTransform() const noexcept { return m_trCurrent; }
    const DecomposedTransform& GetPreviousTransform() const noexcept { return m_trPrevious; }
    // The smoothed velocity of this update and of the one before.
    const float3& GetVelocity() const noexcept { return m_vcVelocity; }
    const float3& GetPreviousVelocity() const noexcept { return m_vcPrevVelocity; }
    // This update's lifetime quality factor and shortest lifetime (0: none).
    float GetLifetimeFactor() const noexcept { return m_fLifetimeFactor; }
    float GetShortestLifetime() const noexcept { return m_fShortestLifetime; }
    CAbstract3DObject* GetOwnerVessel() const noexcept { return m_pOwnerVessel.Get(); }
    // The particles this emitter has laid and that still live, as the
    // particle system last updated them: one box (game coordinates) for each
    // stream of its instance that holds any. A cloud spreads over more
    // streams as it grows, so the boxes follow its shape.
    void VisitCloudBoxes(const std::function<void(const AABB&)>& visit) const;
    bool HasLiveParticles() const;
    // The emitter's own copy of its effect's sound; null for a silent effect.
    IParticleSound* GetSound() const noexcept { return m_pSound.get(); }

    float m_fNumberMultiplier = 1.0f;
    float m_fVelocityMultiplier = 1.0f;
    float m_fResistanceMultiplier = 1.0f;
    float m_fSizeMultiplier = 1.0f;
    float m_fLifetimeMultiplier = 1.0f;
    // 0: the shown flag decides; otherwise a sphere test by the camera.
    float m_fVisibilityRadius = 0.0f;
    // Above 0 it replaces the effect's period time.
    float m_fPeriodOverride = 0.0f;
    // Added to every layer's water-plane offset.
    float m_fWaterPlaneOffset = 0.0f;
    float3 m_vcWaterTestOffset{0.0f, 2.0f, 0.0f};
    // Non-zero: the emitter finds its vessel and takes its velocity.
    int32_t m_nOwnerLookup = 0;

private:
    static bool IsVessel(const CAbstract3DObject* pObject);
    static float Uniform();
    // The world matrix decomposed, with the origin's x and z added.
    DecomposedTransform TakeTransform() const;
    // Suspends or resumes with the parent's collapse; false ends the update.
    bool FollowCollapse(const float4x3& mParentWorld);
    void FindOwnerVessel(const ParticleEffectDesc& effect);
    float3 ComputeVelocity() const;
    // False when a one-shot emitter is over.
    bool Schedule(const ParticleEffectDesc& effect);
    void ScheduleLayers(const ParticleEffectDesc& effect, float fPeriod);
    bool LayerTakesPart(const ParticleDesc& layer, bool bUnderWater, float& fDistance);
    void QueueLayer(const ParticleDesc& layer, int32_t nLayer, int32_t n, float fPrev, float fNow);
    bool IsUnderWater() const;
    float GetDistanceToEye() const;
    void SpawnPending();
    // While spawns are due: a one-shot sound plays at the emitter, a looped
    // one rides on it.
    void UpdateSound(const IParticleSound& effectSound);

    ParticleEffectInstance* m_pBinding = nullptr;
    int32_t m_nCount = 1;
    bool m_bOneShot = false;
    bool m_bActive = false;
    bool m_bRestartPending = true;
    bool m_bSuspended = false;
    float m_fStartTime = 0.0f;
    DecomposedTransform m_trCurrent;
    DecomposedTransform m_trPrevious;
    float3 m_vcPrevVelocity;
    float3 m_vcVelocity;
    ParticleSpawn m_spawns[kMaxPendingSpawns];
    int32_t m_nPending = 0;
    float m_fLifetimeFactor = 1.0f;
    float m_fShortestLifetime = 0.0f;
    ObjectPtr m_pOwnerVessel;
    std::unique_ptr<IParticleSound> m_pSound;
};

// The emitter of a named effect under the parent, or null when no such
// effect exists or it lies beyond its far distance from the current camera.
// The caller places and starts it.
CParticleEmitter* StartParticleEffectAt(const StringA& sName, const float3& vcPoint, CAbstract3DObject* pParent);
// An emitter of the named effect attached to the owner at a scaled place,
// started now as one-shot for nCount periods; null for an empty or unknown name.
CParticleEmitter* StartObjectParticleEffect(CAbstract3DObject* pOwner, const StringA& sName, const float3& vcScale,
                                            const float3& vcPosition, int32_t nCount);
