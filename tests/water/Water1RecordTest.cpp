// The first water surface's stored description, its constant block and its
// bump-frame clock, without a device.
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "edax/FieldName.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks a CWater1 that is never loaded, so no device is needed: its fields go out to XML and
// back, both alone and inside the water object's element, and its helper functions are called
// directly. The surface belongs to m_water and is reached through Sea(). The tests change its
// public fields first and then compare the saved text, the reread fields or the computed
// constants.
class Water1Record : public watertest::WaterDataFixture {
protected:
    CWater1& Sea() { return *static_cast<CWater1*>(m_water.GetSurface(1)); }
    CWaterObject m_water;
};

TEST_F(Water1Record, ElementNamesComeFromTheDeclaredNames)
{
    CWater1& sea = Sea();
    CWater1::LOD lod;
    // Three different rows, so that a mix-up of end and smooth row shows in the copy.
    lod.iStartRow = 16, lod.iEndRow = 32, lod.iSmoothRow = 28;
    sea.m_vecLods.Add(lod);
    sea.m_dwBehaviour = 3;
    sea.m_vcWaterColor = float3(0.1f, 0.2f, 0.3f);
    const std::string text = sea.SaveToString().c_str();
    // Each name is searched with its opening bracket but no closing one, so attributes may follow.
    // The right side is false for foam_direction alone, which therefore has to be absent; it is
    // built as std::string because comparing two char pointers would compare addresses.
    for (const char* name : {"<behaviour", "<render_technique", "<foam_and_flare_technique", "<render_cube_tex",
                             "<flat_proj_tex_mesh", "<water_color", "<interpolate_height", "<lods",
                             "<start_row", "<end_row", "<smooth_row", "<sector_end_density",
                             "<reflect_camera_scale_area", "<bump_sequence", "<sun_flare_color",
                             "<foam_direction" /* all-zero: not written */})
        EXPECT_EQ(text.find(name) != std::string::npos, std::string(name) != "<foam_direction") << name;

    // A round trip through a fresh surface.
    CWaterObject other;
    CWater1& copy = *static_cast<CWater1*>(other.GetSurface(1));
    copy.LoadFromString(text.c_str());
    EXPECT_EQ(copy.m_dwBehaviour, 3u);
    EXPECT_FLOAT_EQ(copy.m_vcWaterColor.y, 0.2f);
    ASSERT_EQ(copy.m_vecLods.GetSize(), 1u);
    EXPECT_EQ(copy.m_vecLods[0].iEndRow, 32);
    EXPECT_EQ(copy.m_vecLods[0].iSmoothRow, 28);
    // Never set above, so this default was written out and read back.
    EXPECT_EQ(copy.m_sBumpSequence, StringA("Bump5_1/Ocean2.%02d.dds"));
}

// The sea element carries the surface as "water1"; the surface keeps its
// defaults for what the element leaves out, the water object reads 0.
TEST_F(Water1Record, SeaElementFillsTheFirstSurface)
{
    // Each lods element is one ring. The first gives only its end row and the second only its
    // start row, so finding 12 in ring 1 shows that they stay separate and in document order.
    m_water.LoadFromString("<root><height_period val=\"2\"/><water1><sector_end_density val=\"12\"/>"
                           "<lods><end_row val=\"24\"/></lods><lods><start_row val=\"12\"/></lods></water1></root>");
    CWater1& sea = Sea();
    EXPECT_FLOAT_EQ(m_water.m_fAmplitude, 0.0f) << "an absent number reads as 0";
    EXPECT_FLOAT_EQ(m_water.m_fHeightQuadScale, 4.0f) << "no cell size of 1/0";
    EXPECT_TRUE(m_log.Contains("height_quad_scale"));
    EXPECT_EQ(m_water.m_sHeightSequence, StringA("2/Sea_HeightMap.%02d.dds")) << "absent text keeps its default";
    EXPECT_EQ(sea.m_dwSectorEndDensity, 12u);
    ASSERT_EQ(sea.m_vecLods.GetSize(), 2u);
    EXPECT_EQ(sea.m_vecLods[1].iStartRow, 12);
    EXPECT_EQ(sea.m_sRenderTechnique, StringA("WATER/SeaWater%s"));
    EXPECT_NE(m_water.SaveToString().Find(StringA("<water1>")), -1);
}

TEST_F(Water1Record, ReloadFieldsAreTheResourceFields)
{
    struct Case {
        const char* member;
        bool reload;
    };
    // The id is made from the member's caption, so this also covers the step from declared name to
    // caption.
    for (const Case& c : {Case{"m_sFoamTex", true}, Case{"m_vecLods", true}, Case{"m_dwBumpMips", true},
                          Case{"m_dwBehaviour", true}, Case{"m_vcWaterColor", false}, Case{"m_fBumpPeriod", false},
                          Case{"m_vcInterpolateHeight", false}})
        EXPECT_EQ(CWater1::IsReloadField(EdaxFieldId(FieldNameToCaption(c.member).c_str())), c.reload) << c.member;
    EXPECT_EQ(CWater1::ExpandTechnique(StringA("WATER/SeaWater%s"), 1), StringA("WATER/SeaWater1"));
    EXPECT_EQ(CWater1::ExpandTechnique(StringA("WaterFlare"), 1), StringA("WaterFlare"));
    EXPECT_EQ(CWater1::ExpandTechnique(StringA("%s/%s%d"), 1), StringA("1/1%d")) << "text, never a format";
}

TEST_F(Water1Record, ConstantBlockForTheDefaults)
{
    CWater1& sea = Sea();
    sea.PrepareGrid();
    CurrentFrame().fGameTime = 2.0f;
    sea.m_vcFoamDirection = float2(0.5f, -1.0f);
    float d[CWater1::kWaterDataCount];
    const float fov = 1.0f, aspect = 2.0f;
    sea.ComputeWaterData(fov, aspect, d);
    // With fov 1 this is 1 / tan(0.5), about 1.83; the horizontal entry is divided by the aspect
    // of 2, about 0.915.
    const float c = 1.0f / std::tan(0.5f);
    // The last two entries are the foam direction times the game time: 0.5 x 2 = 1 and -1 x 2 =
    // -2.
    const float expected[CWater1::kWaterDataCount] = {
        0.25f, 1.0f / 4096, 1, 2, 3.5f, -4.5f, 10.0f / 9, -1.0f / 250, -0.01f, 0.01f, -1.0f / 4500, 400, 0.7f,
        0.1f, 0.5f, 1.0f / 128, 1, 1.0f / 16, 1.5f, c / 2, c, 0.188f, 0.31f, 0.288f, 0.63f, 0.63f, 0.63f,
        0.63f, 0.63f, 0.63f, 1.36363f, 0.1f, 1, 0.2f, 0.9f, 0.2f, 0, 0, 8, 2, 0.05f, 1.45f, 1, -2};
    // The tolerance is absolute up to a magnitude of 1 and relative above it, so 400 may be off by
    // 0.004.
    for (uint32_t i = 0; i < CWater1::kWaterDataCount; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i]))) << "index " << i;
}

} // namespace
