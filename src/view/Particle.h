#pragma once
#include "core/Matrix.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CParticleEmitter;
class ParticleWater;
struct ParticleDesc;
struct ParticleEffectInstance;

// The own gravity of a particle of a layer with random gravity. Three curves
// are 4.5 KB, so they live out of the record, taken from the pools.
struct ParticleGravity {
    KeyCurve x;
    KeyCurve y;
    KeyCurve z;
    ParticleGravity* pNextFree = nullptr;
};

// What the motion and appearance read of the frame besides the particle,
// taken on the main thread for the particle task.
struct ParticleStepValues {
    float fTime = 0.0f;
    float3 vcOrigin;
    // The current camera's view-projection relative to the world origin.
    float4x4 mxViewProj = float4x4::Identity();
    bool bViewProj = false;
    const ParticleWater* pWater = nullptr;
};

// The values a spawn works out for one particle.
struct ParticleInit {
    ParticleEffectInstance* pBinding = nullptr;
    const ParticleDesc* pLayer = nullptr;
    float fBirth = 0.0f;
    float fLifetime = 0.0f;
    float3 vcPosition;
    float3 vcVelocity;
    float fBaseSizeX = 1.0f;
    float fBaseSizeY = 1.0f;
    float fSpinFactor = 1.0f;
    float fAngle = 0.0f;
    float3 vcAxis{0.0f, 1.0f, 0.0f};
    int32_t anColor[4] = {255, 255, 255, 255};
    float fWaterPlaneOffset = 0.0f;
    float fResistanceFactor = 1.0f;
    float fSizeFactor = 1.0f;
};

// One particle of a layer: spawned on the main thread, moved on the particle
// task, drawn from its appearance and ended on the main thread. What the
// motion reads comes first and what the fill reads next, so that they touch
// few cache lines of the record.
struct Particle {
    static constexpr float kMaxSubStep = 0.1f;
    static constexpr float kAngleUpdatePeriod = 0.1f;

    // What the motion and the batch update read, together in the first two
    // cache lines of the record.
    uint8_t bAlive = 0;
    // Set by the motion when the particle is over; the main thread kills it.
    uint8_t bEnded = 0;
    uint8_t bTouchedWater = 0;
    float fBirth = 0.0f;
    float fLifetime = 0.0f;
    float fLastTime = 0.0f;
    float fPrevTime = 0.0f;
    const ParticleDesc* pLayer = nullptr;
    ParticleEffectInstance* pBinding = nullptr;
    ParticleGravity* pGravity = nullptr;
    float fResistanceFactor = 1.0f;
    float3 vcStepPosition;
    float3 vcStepVelocity;
    float3 vcPosition;
    float3 vcVelocity;
    float3 vcDrawnPosition;
    float3 vcDrawnVelocity;
    float fWaterPlaneOffset = 0.0f;
    // What the appearance and the fill read besides: the third line.
    float fAngle = 0.0f;
    float fBaseSizeX = 1.0f;
    float fBaseSizeY = 1.0f;
    float fSizeFactor = 1.0f;
    float fSpinFactor = 1.0f;
    float fSizeX = 1.0f;
    float fSizeY = 1.0f;
    float fCurrentAngle = 0.0f;
    uint32_t dwColor = 0xFFFFFFFFu;
    uint32_t dwShadowColor = 0xFFFFFFFFu;
    float fIntensity = 1.0f;
    float3 vcAxis{0.0f, 1.0f, 0.0f};
    float fNextAngleUpdate = 0.0f;
    uint32_t dwKeepEffects = 0;
    // Read for the fade colour and by the trail only.
    int32_t anColor[4] = {255, 255, 255, 255};
    ObjectPtr pTrail;

    // Main thread. With a trail effect the trail emitter starts here;
    // pGravity (for layers with random gravity) is filled here.
    void Init(const ParticleInit& init, ParticleGravity* pGravityRecord);
    // Particle task: advances the motion to the frame time; false once the
    // particle is over (age or water plane). The wind is the binding's.
    bool Move(float fFrameTime, const float3& vcEmitterPosition, const float3& vcEmitterMotion,
              const ParticleStepValues& values);
    void UpdateAppearance(float fFrameTime, const ParticleWater& water);
    // Main thread: ends the particle; its trail goes and its death effect
    // starts unless effects are kept. The gravity record stays for the pool.
    void Kill(bool bKeepEffects);

    // The colour packed as ARGB.
    static uint32_t PackColor(int32_t r, int32_t g, int32_t b, int32_t a) noexcept;

private:
    void SubStep(float t0, float t1, const float3& vcWind, const float3& vcEmitterMotion);
    void TurnToScreenMotion(float fFrameTime, const ParticleStepValues& values);
    bool IsPastWaterPlane(float fWaterHeight) const noexcept;
    void UpdateColors(float u);
};
