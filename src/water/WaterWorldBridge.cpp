#include "water/WaterWorldBridge.h"

#include "water/WaterObject.h"

void WaterWorldBridge::PlayWaterEffect(const StringA& sName, const float3& vcAt)
{
    if (CWaterObject* pWater = CWaterObject::GetCurrent())
        pWater->PlayWaterEffect(sName, float2{vcAt.x, vcAt.z}, nullptr, -1.0f, -1.0f, false, float3x3::Identity());
}
