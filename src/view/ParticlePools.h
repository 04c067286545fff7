#pragma once
#include "view/Particle.h"

#include <cstdint>
#include <memory>
#include <vector>

// The particles of one batch: a fixed block filled in spawn order.
struct ParticleBlock {
    static constexpr uint32_t kCapacity = 32;

    Particle particles[kCapacity];
    uint32_t nUsed = 0;
    ParticleBlock* pNextFree = nullptr;

    bool IsFull() const noexcept { return nUsed >= kCapacity; }
};

// The particle system's records: blocks and gravity curves are kept when
// they are given back, so a steady frame allocates nothing. Main thread only.
class ParticlePools {
public:
    ParticlePools() = default;
    ParticlePools(const ParticlePools&) = delete;
    ParticlePools& operator=(const ParticlePools&) = delete;

    ParticleBlock* AcquireBlock();
    // Every particle of the block must be dead.
    void ReleaseBlock(ParticleBlock* pBlock) noexcept;
    ParticleGravity* AcquireGravity();
    void ReleaseGravity(ParticleGravity* pGravity) noexcept;

    uint32_t GetBlockCount() const noexcept { return static_cast<uint32_t>(m_blocks.size()); }
    uint32_t GetFreeBlockCount() const noexcept { return m_nFreeBlocks; }

private:
    std::vector<std::unique_ptr<ParticleBlock>> m_blocks;
    std::vector<std::unique_ptr<ParticleGravity>> m_gravities;
    ParticleBlock* m_pFreeBlocks = nullptr;
    ParticleGravity* m_pFreeGravities = nullptr;
    uint32_t m_nFreeBlocks = 0;
};
