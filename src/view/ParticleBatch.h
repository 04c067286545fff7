#pragma once
#include "core/AABB.h"

#include <cstdint>

struct ParticleBlock;

// One slot of a particle stream: the particles of one burst.
struct ParticleBatch {
    uint32_t dwInUse = 0;
    float fRestartTime = 0.0f;
    uint32_t bRestart = 0;
    // The batch holds one count of its layer's live batches.
    uint32_t bHoldsReference = 0;
    // Live particles and their bounds in game coordinates, kept by the batch
    // update.
    int32_t nLive = 0;
    AABB box = AABB::Empty();
    // The batch's particles (null for a batch that holds none).
    ParticleBlock* pBlock = nullptr;
};
