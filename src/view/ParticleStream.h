#pragma once
#include "core/AABB.h"
#include "core/Array.h"
#include "core/Vector.h"
#include "view/ParticleBatch.h"

#include <cstdint>

class CParticleManager;
struct ParticleDesc;

// What the lighting query found around a stream: seven values of the
// environment's light set.
struct ParticleStreamLights {
    bool bValid = false;
    float afValues[7] = {};
};

// The particles of one layer of one effect instance, in batch slots reused
// round-robin; a stream whose particles spread is split in two.
struct ParticleStream {
    static constexpr uint32_t kInitialSlots = 32;

    const ParticleDesc* pDesc = nullptr;
    uint32_t dwIndex = 0;
    AABB box = AABB::Empty();
    // The passes of the cameras that see the stream this frame.
    uint32_t dwCameraMask = 0;
    float3 vcEmitterPosition;
    // The emitter's motion of its last update (local-space resistance).
    float3 vcEmitterMotion;
    // Drawn in the order of the distance to the emitter ("sort_from_origin").
    uint8_t bSortFromOrigin = 0;
    int32_t nLiveBatches = 0;
    ARRAY<ParticleBatch> batches;
    uint32_t dwNextSlot = 0;
    // The slot new particles go to while its block has room (-1: none).
    int32_t nOpenSlot = -1;
    float3 vcSortOrigin;
    ParticleStreamLights lights;
    CParticleManager* pManager = nullptr;

    // The round-robin slot: reused when free, else a new slot is appended.
    ParticleBatch& AllocateBatch();
    // Slots past the last one in use are dropped.
    void TrimSlots();
};
