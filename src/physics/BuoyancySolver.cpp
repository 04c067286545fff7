#include "physics/BuoyancySolver.h"

void CBuoyancySolver::TakeWaveSnapshot(const WaterSeam& water, float fTime)
{
    if (!m_pWaveState)
        m_pWaveState = water.CreateSnapshot();
    if (m_pWaveState)
        water.MakeHeightSnapshot(*m_pWaveState, fTime);
}
