/*
 * Hands out batch slots by testing a single round-robin candidate per call, and cuts free slots
 * off the array's end without moving the others.
 */
#include "view/ParticleStream.h"

ParticleBatch& ParticleStream::AllocateBatch() {
    const uint32_t dwCount = batches.GetSize();
    if (dwCount > 0) {
        const uint32_t i = dwNextSlot % dwCount;
        if (batches[i].dwInUse == 0) {
            dwNextSlot = i + 1;
            batches[i] = ParticleBatch{};
            batches[i].dwInUse = 1;
            return batches[i];
        }
    }
    ParticleBatch& batch = *batches.AddNew();
    batch.dwInUse = 1;
    // With the size unchanged, the next call's modulo starts again at slot 0.
    dwNextSlot = batches.GetSize();
    return batch;
}

void ParticleStream::TrimSlots() {
    uint32_t dwEnd = batches.GetSize();
    while (dwEnd > 0 && batches[dwEnd - 1].dwInUse == 0)
        --dwEnd;
    batches.SetSize(dwEnd);
}
