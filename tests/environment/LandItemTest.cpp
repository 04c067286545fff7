// The land's item set without a device: placement by the probability maps,
// the ground's height and slope, merging per patch, the ".itm" cache, the
// patch circle tree and the choice of level and fade.
#include "config/UserFolder.h"
#include "environment/LandItem.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A unit square of two triangles at level 0, and one triangle at level 1.
LandItemMesh HouseMesh(uint32_t nLevels = 2)
{
    LandItemMesh mesh;
    mesh.box = AABB({-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
    LandItemMesh::Level square;
    square.aPositions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {-0.5f, 1, 0.5f}};
    square.aTexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    square.aIndices = {0, 1, 2, 0, 2, 3};
    mesh.aLevels.push_back(square);
    for (uint32_t l = 1; l < nLevels; ++l) {
        LandItemMesh::Level triangle;
        triangle.aPositions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        triangle.aTexCoords = {{0, 0}, {0, 1}, {1, 0}};
        triangle.aIndices = {0, 1, 2};
        mesh.aLevels.push_back(triangle);
    }
    return mesh;
}

LandItemMap Uniform(uint8_t value)
{
    LandItemMap map;
    map.dwWidth = map.dwHeight = 4;
    map.aBytes.assign(16, value);
    return map;
}

// A 40 x 40 land over (0..40, 0..40), flat at height 5 unless told otherwise;
// the random draws a fixed repeating sequence.
LandItemSources Sources(uint8_t probability, uint32_t nLevels = 2)
{
    LandItemSources sources;
    sources.aMeshes.push_back(HouseMesh(nLevels));
    sources.aProbability.push_back(Uniform(probability));
    sources.colourRed = Uniform(255);
    sources.landBox = AABB({0, -10, 0}, {40, 10, 40});
    sources.bHasLand = true;
    sources.fnSurface = [](float, float, float3& n, float& h) {
        n = float3(0, 1, 0);
        h = 5.0f;
    };
    auto counter = std::make_shared<int>(0);
    sources.fnRandom = [counter]() { return (*counter = (*counter * 1103 + 12345) % 32768); };
    return sources;
}

// Two by two patches of four by four cells, one kind.
void Describe(CLandItem& items)
{
    items.xsz = items.ysz = 2;
    items.patch_size = 4;
    CLandItem::LANDITEM& kind = *items.land_items.AddNew();
    kind.prob_factor = 1.0f;
    kind.min_scale = 1.0f;
    kind.max_scale = 2.0f;
    kind.item_scale = 1.0f;
    kind.min_height = 0.0f;
    kind.max_angle = 30.0f;
    kind.max_visible_dist = 1000.0f;
    kind.dist.AddTail(100.0f);
    kind.dist.AddTail(300.0f);
}

std::string ItemFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(LandItemGeneration, MapsDecideWhereItemsStand)
{
    struct Case {
        const char* pszWhat;
        uint8_t probability;
        float fHeight;
        float3 vcNormal;
        uint32_t nItems;
    };
    const float3 up(0, 1, 0);
    const float3 steep(std::sin(0.7f), std::cos(0.7f), 0);   // 40 degrees
    const Case cases[] = {
        {"a black map places nothing", 0, 5.0f, up, 0},
        {"a white map places one item per cell", 255, 5.0f, up, 64},
        {"ground below the lowest height keeps them off", 255, -1.0f, up, 0},
        {"slopes steeper than the limit keep them off", 255, 5.0f, steep, 0},
        {"ground whose faces are wound downward is as level", 255, 5.0f, float3(0, -1, 0), 64},
    };
    for (const Case& c : cases) {
        CLandItem items;
        Describe(items);
        LandItemSources sources = Sources(c.probability);
        sources.fnSurface = [&c](float, float, float3& n, float& h) {
            n = c.vcNormal;
            h = c.fHeight;
        };
        items.Generate(sources);
        EXPECT_EQ(items.GetItemCount(), c.nItems) << c.pszWhat;
        // A patch without items is not kept.
        EXPECT_EQ(items.GetPatches().size(), c.nItems ? 4u : 0u) << c.pszWhat;
    }
}

TEST(LandItemGeneration, PatchesMergeEveryLevelIntoOneRange)
{
    CLandItem items;
    Describe(items);
    items.land_items[0].item_height_offs = 0.25f;
    items.Generate(Sources(255));
    ASSERT_EQ(items.GetPatches().size(), 4u);
    EXPECT_FLOAT_EQ(items.GetCellSize().x, 5.0f);
    const LandItemPatch& patch = *items.GetPatches()[0];
    EXPECT_EQ(patch.nItems, 16u);
    ASSERT_EQ(patch.GetLevelCount(), 2u);
    EXPECT_EQ(patch.aVertexOffsets, (std::vector<uint32_t>{0, 64, 112}));
    EXPECT_EQ(patch.aIndexOffsets, (std::vector<uint32_t>{0, 96, 144}));
    // Indices count from the level's first vertex.
    EXPECT_EQ(patch.aIndices[96 + 3], 3u);
    EXPECT_EQ(*std::max_element(patch.aIndices.begin(), patch.aIndices.begin() + 96), 63u);
    // Every vertex stands on the ground at the kind's offset; the scale at
    // probability 1 is the largest, and the grid holds it for every cell.
    for (const LandItemVertex& v : patch.aVertices) {
        EXPECT_FLOAT_EQ(v.vcInstance.y, 5.25f);
        EXPECT_GE(v.vcPosition.y, 5.25f - 1e-4f);
        EXPECT_LE(v.vcPosition.y, 7.25f + 1e-4f);
        EXPECT_FLOAT_EQ(v.fBrightness, 2.0f);
    }
    ASSERT_EQ(patch.aScaleGrids.size(), 1u);
    for (float s : patch.aScaleGrids[0])
        EXPECT_FLOAT_EQ(s, 2.0f);
    // Each item stands at its cell's corner plus the cell's jitter.
    const std::vector<float2>& jitter = items.GetJitter()[0];
    ASSERT_EQ(jitter.size(), 16u);
    const float2 vcCorner = items.GetCellCorner(patch, 5);
    EXPECT_FLOAT_EQ(vcCorner.x, 5.0f);
    EXPECT_FLOAT_EQ(vcCorner.y, 5.0f);
    EXPECT_FLOAT_EQ(patch.aVertices[5 * 4].vcInstance.x, 5.0f + jitter[5].x);
    EXPECT_FLOAT_EQ(patch.aVertices[5 * 4].vcInstance.z, 5.0f + jitter[5].y);
}

TEST(LandItemGeneration, AKindWithFewerLevelsShowsItsLastFartherOut)
{
    CLandItem items;
    Describe(items);
    CLandItem::LANDITEM second = items.land_items[0];
    items.land_items.Add(second);
    LandItemSources sources = Sources(255);
    sources.aMeshes.push_back(HouseMesh(1));
    sources.aProbability.push_back(Uniform(255));
    items.Generate(sources);
    const LandItemPatch& patch = *items.GetPatches()[0];
    ASSERT_EQ(patch.GetLevelCount(), 2u);
    // Level 1: 16 triangles of the first kind, 16 squares of the second.
    EXPECT_EQ(patch.aVertexOffsets[2] - patch.aVertexOffsets[1], 16u * 3 + 16u * 4);
}

TEST(LandItemGeneration, ItemsOnASlopeTurnWithoutShearing)
{
    CLandItem items;
    Describe(items);
    items.land_items[0].rotate = 1;
    LandItemSources sources = Sources(255, 1);
    const float3 n = Normalize(float3(0.3f, 0.9f, -0.2f));
    sources.fnSurface = [n](float, float, float3& out, float& h) {
        out = n;
        h = 5.0f;
    };
    items.Generate(sources);
    ASSERT_FALSE(items.GetPatches().empty());
    const LandItemPatch& patch = *items.GetPatches()[0];
    for (uint32_t i = 0; i < patch.nItems; ++i) {
        const LandItemVertex* q = &patch.aVertices[i * 4];
        // The square's edges (x and y + z of the mesh, scale 2) keep their
        // lengths and stay at right angles.
        const float3 e1 = (q[1].vcPosition - q[0].vcPosition) * 0.5f;
        const float3 e2 = (q[3].vcPosition - q[0].vcPosition) * 0.5f;
        EXPECT_NEAR(Length(e1), 1.0f, 1e-4f);
        EXPECT_NEAR(Length(e2), std::sqrt(2.0f), 1e-4f);
        EXPECT_NEAR(Dot(e1, e2), 0.0f, 1e-4f);
        // The mesh's up, (y + z) minus (x cross (y + z)) halved, stands along
        // the ground's normal.
        const float3 vcUp = (e2 - Cross(e1, e2)) * 0.5f;
        EXPECT_NEAR(vcUp.x, n.x, 1e-4f);
        EXPECT_NEAR(vcUp.y, n.y, 1e-4f);
        EXPECT_NEAR(vcUp.z, n.z, 1e-4f);
    }
}

TEST(LandItemCache, WriteReadIsByteIdentical)
{
    CLandItem items;
    Describe(items);
    items.Generate(Sources(200));
    const std::vector<uint8_t> bytes = items.EncodeItemCache();
    CLandItem read;
    ASSERT_TRUE(read.DecodeItemCache(bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetItemCount(), items.GetItemCount());
    EXPECT_EQ(read.GetPatches().size(), items.GetPatches().size());
    EXPECT_EQ(read.EncodeItemCache(), bytes);
}

TEST(LandItemCache, TruncatedExtendedAndLyingFilesAreRejected)
{
    CLandItem items;
    Describe(items);
    items.Generate(Sources(255));
    const std::vector<uint8_t> good = items.EncodeItemCache();
    auto with = [&good](size_t at, uint32_t dw) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(dw >> (8 * i));
        return bytes;
    };
    // Header: 16 bytes, K at 16, N at 20, 16 jitter pairs, P; the first
    // patch's vertex offsets' length after its first six words.
    const size_t nKinds = 16, nCells = 20, nPatches = 24 + 16 * 8, nFirstOffsets = nPatches + 4 + 24;
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> extended = good;
    extended.push_back(0);
    struct Case {
        const char* pszWhat;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"truncated", truncated},
        {"extended", extended},
        {"a huge kind count", with(nKinds, 0xFFFFFFFFu)},
        {"a huge jitter table", with(nCells, 0x7FFFFFFFu)},
        {"a huge patch count", with(nPatches, 0xFFFFFFFFu)},
        {"more patches than stored", with(nPatches, 5)},
        {"an offsets length past the end", with(nFirstOffsets, 0x7FFFFFF0u)},
        {"an offsets length that is no whole word", with(nFirstOffsets, 11)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        CLandItem read;
        EXPECT_FALSE(read.DecodeItemCache(c.bytes.data(), c.bytes.size())) << c.pszWhat;
        EXPECT_TRUE(read.GetPatches().empty()) << c.pszWhat;
    }
    // An index past its level's vertices would read outside the buffer.
    std::vector<uint8_t> wild = good;
    CLandItem probe;
    ASSERT_TRUE(probe.DecodeItemCache(wild.data(), wild.size()));
    const LandItemPatch& first = *probe.GetPatches()[0];
    const size_t nIndices = nFirstOffsets + 4 + 12 + 4 + 12 + 8 + 24 + 4 + first.aVertices.size() * 36 + 4;
    wild = with(nIndices, 100000);
    CLandItem read;
    EXPECT_FALSE(read.DecodeItemCache(wild.data(), wild.size()));
}

TEST(LandItemCache, AnExistingFileIsUsedAndABrokenOneRegenerated)
{
    testsupport::GameDataFolder data;
    testsupport::LogCapture log;
    CLandItem items;
    Describe(items);
    const StringA sPath = items.GetCachePath("LAND/Test/%d.vq");
    EXPECT_NE(sPath.Find(StringA("LAND/Test/Items.itm")), -1) << sPath.c_str();
    const std::filesystem::path file = data.GameData() / "LAND" / "Test" / "Items.itm";
    std::filesystem::create_directories(file.parent_path());
    items.Generate(Sources(255));
    ASSERT_TRUE(items.SaveItemCache(sPath));
    const std::string written = ItemFileBytes(file);
    CLandItem read;
    ASSERT_TRUE(read.LoadItemCache(sPath));
    EXPECT_EQ(read.GetItemCount(), 64u);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << written.substr(0, written.size() / 2);
    }
    EXPECT_FALSE(read.LoadItemCache(sPath));

    // A build finds the broken file beside the land, places the items again
    // and writes them whole into the user's cache, never beside the land; a
    // land without its mesh places none. The next build reads the user's.
    CLandItem built;
    const StringA sOwn = built.GetCachePath("");
    {
        std::ofstream out(data.GameData() / "Items.itm", std::ios::binary | std::ios::trunc);
        out << written.substr(0, 30);
    }
    built.Build();
    EXPECT_TRUE(built.IsBuilt());
    EXPECT_EQ(built.GetItemCount(), 0u);
    EXPECT_EQ(ItemFileBytes(data.GameData() / "Items.itm"), written.substr(0, 30));
    const StringA sCache = GetCacheFilePath(sOwn);
    CLandItem reread;
    EXPECT_TRUE(reread.LoadItemCache(sCache)) << sCache.c_str();
    const auto cached = std::filesystem::last_write_time(sCache.c_str());
    CLandItem again;
    again.Build();
    EXPECT_EQ(std::filesystem::last_write_time(sCache.c_str()), cached) << "read, not written again";
}

TEST(LandItemDrawing, LevelAndFadeByTheEyesDistance)
{
    CLandItem items;
    Describe(items);
    LandItemPatch patch;
    patch.box = AABB({-1, 0, -1}, {1, 0, 1});
    struct Case {
        float fDistance;
        bool bDrawn;
        uint32_t nLevel;
        float fFade;
    };
    // Distances 100 and 300, limit 1000: full strength up to 100 - d over
    // 900, nothing beyond the first distance.
    for (const Case& c : {Case{0.0f, true, 0, 100.0f / 900.0f}, Case{50.0f, true, 0, 50.0f / 900.0f},
                          Case{100.0f, true, 1, 0.0f}, Case{500.0f, true, 1, 0.0f}, Case{1001.0f, false, 0, 0.0f}}) {
        const bool bDrawn = items.SelectPatchLod(patch, float3(c.fDistance, 0, 0), float3());
        EXPECT_EQ(bDrawn, c.bDrawn) << c.fDistance;
        if (bDrawn) {
            EXPECT_EQ(patch.dwLevel, c.nLevel) << c.fDistance;
            EXPECT_NEAR(patch.fFade, c.fFade, 1e-5f) << c.fDistance;
        }
    }
    // The world origin moves the patch; the reflection bias moves the level.
    items.lod_bias = 2;
    ASSERT_TRUE(items.SelectPatchLod(patch, float3(0, 0, 0), float3(-30, 0, 0)));
    EXPECT_EQ(patch.dwLevel, 2u);
    EXPECT_NEAR(patch.fFade, 70.0f / 900.0f, 1e-5f);
    // No steps and a first step at the limit do not divide by zero.
    items.lod_bias = 0;
    items.land_items[0].dist.Clear();
    ASSERT_TRUE(items.SelectPatchLod(patch, float3(10, 0, 0), float3()));
    EXPECT_EQ(patch.dwLevel, 0u);
    EXPECT_FLOAT_EQ(patch.fFade, 1.0f);
    items.land_items[0].dist.AddTail(1000.0f);
    ASSERT_TRUE(items.SelectPatchLod(patch, float3(10, 0, 0), float3()));
    EXPECT_TRUE(std::isfinite(patch.fFade));
    // A set without kinds draws nothing.
    CLandItem none;
    EXPECT_FALSE(none.SelectPatchLod(patch, float3(), float3()));
}

TEST(LandItemDrawing, TheCircleTreeFindsThePatchesAroundAPoint)
{
    CLandItem items;
    Describe(items);
    items.Generate(Sources(255));
    items.BuildPatchCircleTree();
    ASSERT_TRUE(items.GetCircleTree());
    struct Case {
        float x, z;
        size_t nPatches;
    };
    // Each patch's circle spans its box (20 wide, widened by the mesh).
    for (const Case& c : {Case{5, 5, 1}, Case{20, 20, 4}, Case{-100, -100, 0}}) {
        items.CollectPatchesAt(c.x, c.z);
        EXPECT_EQ(items.GetCameraPatches().size(), c.nPatches) << c.x << ", " << c.z;
        for (const LandItemPatch* pPatch : items.GetCameraPatches()) {
            const float3 vcCentre = pPatch->box.Center();
            const float3 vcSize = pPatch->box.Size();
            const float dx = c.x - vcCentre.x, dz = c.z - vcCentre.z;
            EXPECT_LE(dx * dx + dz * dz, 0.25f * Dot(vcSize, vcSize) + 1e-3f);
        }
    }
}
