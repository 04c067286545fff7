// The water object without a device: its description read and written
// again, and the local waves it hands to floating bodies.
#include "config/FrameValues.h"
#include "water/WaterObject.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using WaterObjectTest = watertest::WaterDataFixture;

// Both projected-grid seas are built with the water object: their elements
// are read into them and written back, and a description without them gets
// each surface's defaults, the Direct3D 10 sea's transparency depth among them.
TEST_F(WaterObjectTest, SeaElementsGoThroughLoadAndSave)
{
    const std::string water3 = "<water3><quad_size_x val=\"64\" /><wave_dir><x val=\"0.6\" /><y val=\"0.8\" /></wave_dir>"
                               "<detail_bump_sequence>SEA/NORMALMAPS/Calm/%02d.dds</detail_bump_sequence></water3>";
    const std::string water4 = "<water4><quad_size_z val=\"32\" /><water_transparancy_depth val=\"7\" /></water4>";
    CWaterObject water;
    water.LoadFromString(("<root><amplitude val=\"2\" />" + water3 + water4 + "</root>").c_str());
    EXPECT_FLOAT_EQ(water.m_fAmplitude, 2.0f);
    const std::string saved = water.SaveToString().c_str();
    for (const char* pszPart : {"<quad_size_x val=\"64\" />", "<x val=\"0.6\" />", "SEA/NORMALMAPS/Calm/%02d.dds",
                                "<quad_size_z val=\"32\" />", "<water_transparancy_depth val=\"7\" />"})
        EXPECT_NE(saved.find(pszPart), std::string::npos) << pszPart << " in\n" << saved;
    // The saved text reads back to the same text.
    CWaterObject again;
    again.LoadFromString(saved.c_str());
    EXPECT_EQ(std::string(again.SaveToString().c_str()), saved);

    CWaterObject fresh;
    fresh.LoadFromString("<root><amplitude val=\"1\" /></root>");
    const std::string plain = fresh.SaveToString().c_str();
    EXPECT_NE(plain.find("<water3>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<water4>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<water_transparancy_depth val=\"3\" />"), std::string::npos) << plain;
}

// A body query with no body gets no wave, though drops are running.
TEST_F(WaterObjectTest, NearQueryWithoutCirclesCollectsNoWave)
{
    WriteData("ENVIRONMENTS/SEA/EFFECTS/ring.xml", watertest::RingEffect(5, 3));
    CWaterObject water;
    CWaterObject::SetCurrent(&water);
    ASSERT_TRUE(water.Init());
    CurrentFrame().fGameTime = 1.0f;
    water.PlayWaterEffect("ring", float2(0, 0), nullptr, 0.5f, 0.0f, false, float3x3::Identity());
    HeightSnapshot snapshot;
    water.MakeHeightSnapshot(snapshot, 1.0f);
    ARRAY<float4> circles;
    circles.Add(float4(1, 0, 1, 2));
    water.CollectWaveSourcesNear(snapshot, circles);
    ASSERT_EQ(snapshot.aWaveSources.GetSize(), 1u) << "a body near the drop gets its wave";
    water.CollectWaveSourcesNear(snapshot, ARRAY<float4>());
    EXPECT_EQ(snapshot.aWaveSources.GetSize(), 0u);
    CWaterObject::SetCurrent(nullptr);
}

} // namespace
