/*
 * Recycles particle blocks and gravity records through linked free lists, the last one returned
 * being reused first. The vectors own every record until the pools are destroyed, so a pointer
 * handed out is only lent.
 */
#include "view/ParticlePools.h"

ParticleBlock* ParticlePools::AcquireBlock() {
    ParticleBlock* pBlock = m_pFreeBlocks;
    if (pBlock) {
        m_pFreeBlocks = pBlock->pNextFree;
        --m_nFreeBlocks;
    } else {
        pBlock = m_blocks.emplace_back(std::make_unique<ParticleBlock>()).get();
    }
    pBlock->pNextFree = nullptr;
    pBlock->nUsed = 0;
    return pBlock;
}

void ParticlePools::ReleaseBlock(ParticleBlock* pBlock) noexcept {
    if (!pBlock)
        return;
    // Has to run before nUsed is cleared, since nUsed tells how many particles may hold a gravity
    // record.
    for (uint32_t i = 0; i < pBlock->nUsed; ++i)
        if (ParticleGravity* pGravity = pBlock->particles[i].pGravity) {
            pBlock->particles[i].pGravity = nullptr;
            ReleaseGravity(pGravity);
        }
    pBlock->nUsed = 0;
    pBlock->pNextFree = m_pFreeBlocks;
    m_pFreeBlocks = pBlock;
    ++m_nFreeBlocks;
}

ParticleGravity* ParticlePools::AcquireGravity() {
    ParticleGravity* pGravity = m_pFreeGravities;
    if (pGravity)
        m_pFreeGravities = pGravity->pNextFree;
    else
        pGravity = m_gravities.emplace_back(std::make_unique<ParticleGravity>()).get();
    pGravity->pNextFree = nullptr;
    return pGravity;
}

// pGravity must not be null and must not already be on the free list, or the links are corrupted.
void ParticlePools::ReleaseGravity(ParticleGravity* pGravity) noexcept {
    pGravity->pNextFree = m_pFreeGravities;
    m_pFreeGravities = pGravity;
}
