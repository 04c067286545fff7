#pragma once
#include "world/WorldServices.h"

// The object model's way to the current water object's effects; the sea
// level and box tests keep the object model's defaults.
class WaterWorldBridge : public WorldWater {
public:
    void PlayWaterEffect(const StringA& sName, const float3& vcAt) override;
};
