#pragma once
#include "core/AABB.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

struct ParticleBlock;

// The box grown to hold another, as AABB::Union does; inline, since the
// particle loops call it for every particle and batch.
inline void GrowParticleBox(AABB& box, const float3& vcMin, const float3& vcMax) noexcept
{
    box.m_vcMin = {std::min(box.m_vcMin.x, vcMin.x), std::min(box.m_vcMin.y, vcMin.y), std::min(box.m_vcMin.z, vcMin.z)};
    box.m_vcMax = {std::max(box.m_vcMax.x, vcMax.x), std::max(box.m_vcMax.y, vcMax.y), std::max(box.m_vcMax.z, vcMax.z)};
}

// One slot of a particle stream: the particles of one burst.
struct ParticleBatch {
    // The relative margin by which a batch's known end stays below the
    // particles' own: far above the rounding of "time - birth < lifetime",
    // so a time before the known end never ends a particle by age.
    static constexpr float kEndMargin = 1.0f / 1048576.0f;

    uint32_t dwInUse = 0;
    float fRestartTime = 0.0f;
    uint32_t bRestart = 0;
    // The batch holds one count of its layer's live batches.
    uint32_t bHoldsReference = 0;
    // Live particles and their bounds in game coordinates, kept by the batch
    // update, the spawns and the motion.
    int32_t nLive = 0;
    AABB box = AABB::Empty();
    // The particles' earliest end less the margin; until then the batch
    // update finds nothing to end unless the motion ended a particle (-inf:
    // not known, the batch's particles are walked).
    float fKnownEnd = -std::numeric_limits<float>::infinity();
    // The motion ended a particle: the batch update walks the particles.
    uint8_t bEnded = 0;
    // A particle of the batch has a trail, which follows it every post-step.
    uint8_t bTrails = 0;
    // The batch's particles (null for a batch that holds none).
    ParticleBlock* pBlock = nullptr;

    // The box grown by a particle's drawn place, as AABB::AddPoint does.
    void Grow(const float3& p) noexcept { GrowParticleBox(box, p, p); }
    // The known end once a particle of that birth and lifetime joins.
    void TakeEnd(float fBirth, float fLifetime) noexcept
    {
        const float fEnd = fBirth + fLifetime - (std::fabs(fBirth) + std::fabs(fLifetime)) * kEndMargin;
        fKnownEnd = std::isnan(fEnd) ? -std::numeric_limits<float>::infinity() : std::min(fKnownEnd, fEnd);
    }
    // True when no particle can have run out of life at the time.
    bool IsBeforeKnownEnd(float fTime) const noexcept { return fTime + std::fabs(fTime) * kEndMargin < fKnownEnd; }
};
