// Height and normal maps read from real texture files through the graphics
// API (the Direct3D 9 back end over OpenGL under Xvfb).
#include "render/API3DTexture.h"
#include "water/NormalMap.h"

#include "WaterGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using HeightMapGl = watertest::WaterGlFixture;

constexpr uint32_t kLockReadOnly = 0x10000000;


} // namespace

// The tests share one pattern: write a small DDS with chosen blue bytes, construct a map from its
// relative name, then compare heights, level sizes or normals with values worked out by hand.
class HeightMapGlTest : public HeightMapGl {
protected:
    // Blue bytes fill level 0 row by row. Texels past the end of the list, and all smaller levels,
    // get 128, so an empty list gives a flat map. A failed ASSERT in here returns only from this
    // helper, not from the calling test.
    void WriteLevels(const std::string& relative, uint32_t width, uint32_t height, uint32_t levels,
                     const std::vector<uint8_t>& blue)
    {
        gpu::Image image;
        image.info.width = width;
        image.info.height = height;
        image.info.mipLevels = levels;
        image.info.format = gpu::FMT_A8R8G8B8;
        ASSERT_TRUE(image.Allocate());
        for (uint32_t level = 0; level < levels; ++level) {
            uint8_t* p = image.Level(0, level);
            const size_t n = image.LevelSize(level) / 4;
            for (size_t t = 0; t < n; ++t) {
                // A8R8G8B8 lies in memory as blue, green, red, alpha, so the height byte is the
                // first of each four.
                p[t * 4] = level == 0 && t < blue.size() ? blue[t] : 128;
                p[t * 4 + 1] = p[t * 4 + 2] = 0;
                p[t * 4 + 3] = 255;
            }
        }
        // The tests pass the same relative name to the map, which finds it under prog/gamedata of
        // the temporary directory.
        const std::filesystem::path path = m_dir.path() / "prog" / "gamedata" / relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(gpu::WriteDds(path.string(), image));
    }
};

TEST_F(HeightMapGlTest, HeightsComeFromTheBlueByte)
{
    WriteLevels("SEA/h.dds", 4, 1, 1, {255, 0, 128, 127});
    const CHeightMap map("SEA/h.dds", 1);
    ASSERT_EQ(map.GetLevelCount(), 1u);
    const float* pHeights = map.GetLevelHeights(0);
    ASSERT_NE(pHeights, nullptr);
    // A byte b becomes b / 127.5 - 1: 255 gives 1, 0 gives -1, and 128 and 127 give about +0.0039
    // and -0.0039. No byte gives exactly zero.
    EXPECT_FLOAT_EQ(pHeights[0], 1.0f);
    EXPECT_FLOAT_EQ(pHeights[1], -1.0f);
    EXPECT_NEAR(pHeights[2], 0.0039f, 1e-4f);
    EXPECT_NEAR(pHeights[3], -0.0039f, 1e-4f);
    EXPECT_EQ(map.GetLevelHeights(1), nullptr);
    uint32_t texels = 0, width = 0;
    EXPECT_FALSE(map.GetLevelSize(1, texels, width));
}

TEST_F(HeightMapGlTest, LevelsKeepTheSizesTheyWereReadWith)
{
    WriteLevels("SEA/narrow.dds", 8, 2, 4, {});
    const CHeightMap map("SEA/narrow.dds", 0);
    ASSERT_EQ(map.GetLevelCount(), 4u);
    // Pairs of texel count and width. An 8x2 image halves to 4x1, 2x1 and 1x1, the height staying
    // at 1 once it gets there.
    const uint32_t expected[4][2] = {{16, 8}, {4, 4}, {2, 2}, {1, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t texels = 0, width = 0;
        ASSERT_TRUE(map.GetLevelSize(i, texels, width)) << i;
        EXPECT_EQ(texels, expected[i][0]) << i;
        EXPECT_EQ(width, expected[i][1]) << i;
    }
    uint32_t texels = 0, width = 0;
    EXPECT_FALSE(map.GetLevelSize(4, texels, width));
    EXPECT_EQ(map.m_dwWidth, 8u);
    EXPECT_EQ(map.m_dwTexelCount, 16u);
}

TEST_F(HeightMapGlTest, MissingFileGivesNoLevels)
{
    const CNormalMap map("SEA/none.dds", 0);
    EXPECT_EQ(map.GetLevelCount(), 0u);
    EXPECT_EQ(map.GetLevelHeights(0), nullptr);
    CNormalMap normals("SEA/none.dds", 0);
    // With no levels read, building reports failure and the texture reference stays null.
    EXPECT_FALSE(normals.BuildNormals(0));
    RefPtr<API3DBaseTexture> texture;
    normals.CreateNormalTexture(texture, 0);
    EXPECT_FALSE(texture);
}

TEST_F(HeightMapGlTest, NormalsWrapAtTheEdges)
{
    // Heights 1 at column 3 only: column 0 sees it as its left neighbour.
    WriteLevels("SEA/edge.dds", 4, 4, 1, {128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255});
    CNormalMap map("SEA/edge.dds", 1);
    ASSERT_TRUE(map.BuildNormals(0));
    const float3* pNormals = map.GetLevelNormals(0);
    ASSERT_NE(pNormals, nullptr);
    // Height difference between a 255 column (1.0) and a 128 column (0.5 / 127.5), about 0.996.
    // The normal's x is left minus right height, normalised with y = 1: about 0.706 at column 0
    // and -0.706 at column 2. Column 1 has equal neighbours, so it points straight up.
    const float dx = 1.0f - 0.5f / 127.5f;
    EXPECT_NEAR(pNormals[0].x, dx / std::sqrt(dx * dx + 1.0f), 1e-5f);
    EXPECT_NEAR(pNormals[2].x, -dx / std::sqrt(dx * dx + 1.0f), 1e-5f);
    EXPECT_NEAR(pNormals[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(pNormals[1].y, 1.0f, 1e-6f);
}

TEST_F(HeightMapGlTest, FlatMapEncodesUpNormals)
{
    WriteLevels("SEA/flat.dds", 8, 2, 4, {});
    CNormalMap map("SEA/flat.dds", 0);
    RefPtr<API3DBaseTexture> texture;
    // No level was built: building comes first.
    map.CreateNormalTexture(texture, 0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    API3DLevelDesc desc;
    ASSERT_TRUE(texture->GetLevelDesc(0, desc));
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 2u);
    ASSERT_NE(map.GetLevelNormals(3), nullptr);
    // Equal heights cancel exactly, so an exact comparison holds although 128 isn't quite height
    // zero.
    EXPECT_EQ(map.GetLevelNormals(3)[0], float3(0, 1, 0));
    API3DTexture* pLevels = texture->AsTexture();
    ASSERT_NE(pLevels, nullptr);
    API3DLockedRect locked;
    ASSERT_TRUE(pLevels->LockRect(0, locked, nullptr, kLockReadOnly));
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
    // Components from -1 to 1 are spread over 0 to 255, so y = 1 is stored as 255 and zero x and z
    // as 128.
    EXPECT_EQ(p[0], 255);  // blue: y
    EXPECT_EQ(p[1], 128);  // green: z
    EXPECT_EQ(p[2], 128);  // red: x
    EXPECT_EQ(p[3], 1);
    pLevels->UnlockRect(0);
}
