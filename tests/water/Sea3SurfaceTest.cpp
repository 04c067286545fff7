// The mode-3 sea's rules that need no device: the grid sizes it accepts,
// the reflection cube's size, the Fresnel table, the grid's order, the
// draw's feature mask and the constant block its effects read.
#include "view/CSpotLight.h"
#include "water/Sea3Object.h"
#include "water/SeaGridValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Sea3Surface, GridSidesBecomeFourKMinusOne)
{
    // Accepted sides have the form 4k - 1 and run from 3 to 239. Other values round down: 126 lies
    // between 123 and 127 and gives 123, and 8 gives 7. Below 3 the result is lifted to 3, so 0
    // never yields an empty grid.
    const struct {
        uint32_t in, out;
    } cases[] = {{1000, 239}, {240, 239}, {239, 239}, {0, 3}, {5, 3}, {7, 7}, {8, 7}, {11, 11}, {126, 123}, {127, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(CSea3Object::ClampQuadSize(c.in), c.out) << c.in;
}

TEST(Sea3Surface, ReflectionCubeFollowsBackBufferAndQuality)
{
    // The size is a power of two from 1 to 1024, taken from the shorter side. At quality 2, 600
    // rounds down to 512 and 4096 is cut to 1024. Quality 7 behaves like 2, and an empty back
    // buffer still gives an edge of 1.
    const struct {
        int32_t w, h;
        uint32_t quality, size;
    } cases[] = {{1280, 1024, 0, 256}, {1280, 1024, 1, 256}, {1280, 1024, 2, 1024}, {1280, 1024, 7, 1024},
                 {4096, 4096, 2, 1024}, {800, 600, 2, 512},   {2, 2, 0, 1},         {0, 0, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CSea3Object::ReflectionSize(c.w, c.h, c.quality), c.size) << c.w << "x" << c.h << " q" << c.quality;
}

TEST(Sea3Surface, FresnelTableReflectsAllBelowTheSurface)
{
    const auto table = CSea3Object::BuildFresnelTable();
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[127], 255);
    // Straight down, the reflectance of water is ((n - 1) / (n + 1))^2.
    const double n = 1.3636, r = (n - 1.0) / (n + 1.0);
    // The table truncates rather than rounds: r is about 0.1538, so r * r * 255 is about 6.03 and
    // the entry is 6.
    EXPECT_EQ(table[255], uint8_t(r * r * 255.0));
    // Towards grazing angles more is reflected.
    for (uint32_t i = 129; i < 255; ++i)
        EXPECT_GE(table[i], table[i + 1]) << i;
    // The loop above also accepts equal neighbours, so a flat table would pass it. This strict
    // comparison demands a real fall.
    EXPECT_GT(table[130], table[250]);
}

TEST(Sea3Surface, GridRowsRunFromTheLastToTheFirst)
{
    const std::vector<uint16_t> indices = CSea3Object::BuildGridIndices(2, 2);
    // A cell whose first vertex is v gives v+1, v, v+3, v+3, v+4, v+1, as a row has 3 vertices.
    // Row 1 comes first, so the list opens with v = 3 and row 0 follows from v = 0.
    const std::vector<uint16_t> expected = {4, 3, 6, 6, 7, 4, 5, 4, 7, 7, 8, 5,
                                            1, 0, 3, 3, 4, 1, 2, 1, 4, 4, 5, 2};
    EXPECT_EQ(indices, expected);
    // Unequal sides make swapped axes show: 2 x 3 cells have 3 x 4 vertices of two floats each.
    // Coordinates sit at (i + 0.5) / count, half a step in from the edge.
    const std::vector<float> vertices = CSea3Object::BuildGridVertices(2, 3);
    ASSERT_EQ(vertices.size(), 3u * 4u * 2u);
    EXPECT_FLOAT_EQ(vertices[0], 0.5f / 3.0f);
    EXPECT_FLOAT_EQ(vertices[1], 0.5f / 4.0f);
    // Vertex (2, 3), the last: index 3 * 3 + 2.
    EXPECT_FLOAT_EQ(vertices[22], 2.5f / 3.0f);
    EXPECT_FLOAT_EQ(vertices[23], 3.5f / 4.0f);
}

TEST(Sea3Surface, SpotLightsSwitchTheDrawVariant)
{
    CSea3Object sea;
    LightList lights;
    sea.ApplyLights(lights);
    EXPECT_EQ(sea.GetRenderFlags() | CSea3Object::kGridMask, 0x80000020u);
    CSpotLight spot;
    lights.AddTail(&spot);
    sea.ApplyLights(lights);
    // The spot light adds only bit 0x2. Applying the emptied list must take it away again, along
    // with the grid bits.
    EXPECT_EQ(sea.GetRenderFlags() | CSea3Object::kGridMask, 0x80000022u);
    lights.Clear();
    sea.ApplyLights(lights);
    EXPECT_EQ(sea.GetRenderFlags(), 0u);
}

TEST(Sea3Surface, ConstantBlockRunsFromFoamToShine)
{
    Sea3Properties props;
    props.look.fFoamDistance = {11.0f, 12.0f};
    props.look.fHeightFadeDist = {600.0f, 900.0f};
    props.look.fReflectPower = 0.75f;
    props.look.vcWaterBottomColor = {0.1f, 0.2f, 0.3f};
    props.fShiness = {0.4f, 0.5f, 0.6f, 300.0f};
    props.fShiness_Global = 0.25f;
    float block[Sea3Properties::kConstantCount + 1];
    // A guard float behind the block, with a value none of the properties above has, so a write
    // one float too far is seen at the end.
    block[Sea3Properties::kConstantCount] = -7.0f;
    props.PackConstants(block);
    EXPECT_EQ(Sea3Properties::kConstantCount, 39u);
    EXPECT_EQ(block[0], 11.0f);
    EXPECT_EQ(block[1], 12.0f);
    EXPECT_EQ(block[12], 600.0f);
    EXPECT_EQ(block[13], 900.0f);
    // Offsets count floats: the bottom colour fills 31 to 33, the four shininess values 34 to 37
    // and the global one 38. A field inserted earlier would shift all of these.
    EXPECT_EQ(block[27], 0.75f);
    EXPECT_EQ(block[31], 0.1f);
    EXPECT_EQ(block[33], 0.3f);
    EXPECT_EQ(block[34], 0.4f);
    EXPECT_EQ(block[37], 300.0f);
    EXPECT_EQ(block[38], 0.25f);
    EXPECT_EQ(block[39], -7.0f) << "nothing written past the block";
}

TEST(Sea3Surface, DetailBumpNamesBecomeFramePatterns)
{
    // Backslashes become slashes. A plain file name is replaced by the two-digit pattern, a name
    // without extension counts as a folder, and an existing pattern keeps its own width, so %d
    // stays %d.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a\\b\\f.dds", "a/b/%02d.dds"},
                 {"x", "x/%02d.dds"},
                 {"SEA/NORMALMAPS/Default/%02d.dds", "SEA/NORMALMAPS/Default/%02d.dds"},
                 {"SEA\\N\\%d.dds", "SEA/N/%d.dds"}};
    for (const auto& c : cases) {
        Sea3Properties props;
        props.sDetailBumpSequence = c.in;
        props.NormalizeDetailBumpSequence();
        EXPECT_STREQ(props.sDetailBumpSequence.c_str(), c.out) << c.in;
    }
}

// Without a graphics API the surface refuses to start, says why, and
// publishes no grid.
TEST(Sea3Surface, NoDeviceNoSea)
{
    CSea3Object sea;
    // 31 is an accepted 4k - 1 side, so the grid size is no reason for the refusal.
    sea.quad_size_x = sea.quad_size_z = 31;
    EXPECT_FALSE(sea.Init());
    EXPECT_EQ(SeaGrid().pCurrentSea3, nullptr);
    EXPECT_EQ(SeaGrid().nGridX, 0u);
}

// The wave direction is kept at unit length; a zero one stays zero.
TEST(Sea3Surface, WaveDirectionIsNormalised)
{
    CSea3Object sea;
    sea.m_Properties.look.vcWaveDir = {3.0f, 4.0f};
    sea.m_Properties.NormalizeWaveDir();
    EXPECT_FLOAT_EQ(sea.m_Properties.look.vcWaveDir.x, 0.6f);
    EXPECT_FLOAT_EQ(sea.m_Properties.look.vcWaveDir.y, 0.8f);
    // Dividing by the zero length would give NaN, which fails the equality checks below.
    sea.m_Properties.look.vcWaveDir = {0.0f, 0.0f};
    sea.m_Properties.NormalizeWaveDir();
    EXPECT_EQ(sea.m_Properties.look.vcWaveDir.x, 0.0f);
    EXPECT_EQ(sea.m_Properties.look.vcWaveDir.y, 0.0f);
}

} // namespace
