/*
 * Take points one reused snapshot record at the current water, and HeightAt answers through that
 * water from the record alone, so its heights stay as they were at the last Take.
 */
#include "view/ParticleWater.h"

#include "physics/WaterSeam.h"

ParticleWater::ParticleWater() = default;

ParticleWater::~ParticleWater() = default;

void ParticleWater::Take(float fTime) {
    WaterSeam* pWater = WaterSeam::Current();
    if (!pWater || !pWater->IsInitialized()) {
        m_pWater = nullptr;
        return;
    }
    if (!m_pSnapshot || m_pSnapshotOwner != pWater) {
        m_pSnapshot = pWater->CreateSnapshot();
        m_pSnapshotOwner = pWater;
    }
    // When no record could be made, this counts as no water, so HeightAt never dereferences a null
    // record.
    m_pWater = m_pSnapshot ? pWater : nullptr;
    if (m_pWater)
        m_pWater->MakeHeightSnapshot(*m_pSnapshot, fTime);
}

float ParticleWater::HeightAt(float x, float z) const {
    return m_pWater ? m_pWater->GetWaterHeightWithWaves(*m_pSnapshot, x, z) : 0.0f;
}
