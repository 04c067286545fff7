#pragma once
#include "world/WorldServices.h"

// The object model's way to the current water object: its effects and its
// test for boxes below the lowest wave trough. The sea level keeps the
// object model's default.
class WaterWorldBridge : public WorldWater {
public:
    bool IsBoxUnderWater(const float4x3& mWorld, const AABB& box) const override;
    void PlayWaterEffect(const StringA& sName, const float3& vcAt) override;
};
