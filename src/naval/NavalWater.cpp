/*
 * Gives the sea's height at a point from the buoyancy solver's wave state, or 0 when the water,
 * the physics, the solver or its waves are absent or the result is not finite.
 */
#include "naval/NavalWater.h"

#include "physics/BuoyancySolver.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterSeam.h"

#include <cmath>

float NavalWaterHeightInStep(float x, float z)
{
    const WaterSeam* pWater = WaterSeam::Current();
    if (!pWater || !pWater->IsInitialized() || !PhysicsAPI::HasInstance())
        return 0.0f;
    const CBuoyancySolver* pSolver = PhysicsAPI::Instance().GetBuoyancySolver();
    const WaveSnapshot* pWaves = pSolver ? pSolver->GetWaveState() : nullptr;
    if (!pWaves)
        return 0.0f;
    const float h = pWater->GetWaterHeightWithWaves(*pWaves, x, z);
    return std::isfinite(h) ? h : 0.0f;
}
