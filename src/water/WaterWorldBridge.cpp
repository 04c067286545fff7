/*
 * Forwards each call to whichever water object is current at that moment; without one, boxes count
 * as dry and effects are dropped. An effect's height is not passed on.
 */
#include "water/WaterWorldBridge.h"

#include "water/WaterObject.h"

bool WaterWorldBridge::IsBoxUnderWater(const float4x3& mWorld, const AABB& box) const
{
    // Without a started sea nothing is under water.
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    return pWater && pWater->IsInitializedFlag() && pWater->IsBoxUnderWater(mWorld, box);
}

void WaterWorldBridge::PlayWaterEffect(const StringA& sName, const float3& vcAt)
{
    if (CWaterObject* pWater = CWaterObject::GetCurrent())
        pWater->PlayWaterEffect(sName, float2{vcAt.x, vcAt.z}, nullptr, -1.0f, -1.0f, false, float3x3::Identity());
}
