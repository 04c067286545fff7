// The object model reaches the current water object through the bridge the
// program registers: effects start on it, and boxes below its lowest trough
// count as under water; without a started sea nothing happens.
#include "water/WaterWorldBridge.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

namespace {

using WaterWorldBridgeTest = watertest::WaterDataFixture;

TEST_F(WaterWorldBridgeTest, ObjectModelReachesTheCurrentWater)
{
    WriteData("ENVIRONMENTS/SEA/EFFECTS/splash.xml", "<root><duration val=\"2\"/></root>");
    WaterWorldBridge bridge;
    WorldWater::Set(&bridge);
    const AABB box{{-1, -1, -1}, {1, 1, 1}};
    float4x3 deep = float4x3::Identity();
    deep.SetTranslation(float3(10, -5, 3));
    WorldWater& world = WorldWater::Get();
    EXPECT_FALSE(world.IsBoxUnderWater(deep, box)) << "no current water";
    world.PlayWaterEffect("splash", float3(1, 2, 3));

    CWaterObject water;
    water.m_fAmplitude = 2.0f;
    CWaterObject::SetCurrent(&water);
    EXPECT_FALSE(world.IsBoxUnderWater(deep, box)) << "the sea has not started";
    ASSERT_TRUE(water.Init());
    CurrentFrame().fGameTime = 4.0f;
    world.PlayWaterEffect("splash", float3(1, 2, 3));
    ASSERT_EQ(water.m_lstRunningEffects.GetSize(), 1u);
    const WATER_EFFECT& effect = *water.m_lstRunningEffects.begin();
    EXPECT_EQ(effect.vcPos, float2(1, 3));
    EXPECT_EQ(effect.fCreationTime, 4.0f);
    EXPECT_EQ(effect.duration, 2.0f);
    // The box's top at -4 lies below the trough at -2; at -0.5 it reaches above.
    EXPECT_TRUE(world.IsBoxUnderWater(deep, box));
    float4x3 shallow = deep;
    shallow.SetTranslation(float3(10, -1.5f, 3));
    EXPECT_FALSE(world.IsBoxUnderWater(shallow, box));
    WorldWater::Set(nullptr);
}

} // namespace
