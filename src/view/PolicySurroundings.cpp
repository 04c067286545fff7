/*
 * Answers height queries from the current water or the current frame's environment, looked up anew
 * on each call, with a fallback when there is none.
 */
#include "view/PolicySurroundings.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "physics/WaterSeam.h"

#include <algorithm>
#include <cmath>

float PolicyWaterHeight(float x, float z)
{
    const WaterSeam* pWater = WaterSeam::Current();
    if (!pWater || !pWater->IsInitialized())
        return 0.0f;
    const float h = pWater->GetWaterHeight(x, z);
    return std::isfinite(h) ? h : 0.0f;
}

float PolicyLandHeight(float x, float z)
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    return pEnvironment ? pEnvironment->GetLandHeight(x, z) : -1.0e9f;
}

float PolicySeaFloorHeight()
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    return pEnvironment ? pEnvironment->GetSeaFloorHeight() : -1.0e9f;
}

float PolicyWaterBand()
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    const float e = pEnvironment ? pEnvironment->GetWaterClearance() : 0.0f;
    // A clearance of 0.25 gives 1 and 4 gives 4. Finiteness is tested first because std::max would
    // return a NaN passed as its first argument.
    return std::isfinite(e) ? std::max(e, 1.0f) : 1.0f;
}
